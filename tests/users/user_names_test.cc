#include "users/user_names.h"

#include "ui/error_help.h"
#include "users/login.h"
#include "users/user_editor_fixture.h"

namespace bk::test {
namespace {

class UserNamesTest : public UserEditorTest {
 protected:
  using UserEditorTest::add;
  using UserEditorTest::remove;
  void add(const std::string& name, const std::string& password) { add(terminal_, name, password); }
  void remove(const std::string& name) { remove(terminal_, name); }
  void leave() { terminal_.press(KeyCode::kEscape); }
  void run() {
    UserFile user_file(platform_, path_);
    run_user_names(context_, user_file);
  }
  void expect_error_16_when_read_fails_at(int failing);
  bool logs_in(const std::string& user, const std::string& password) {
    Login login;
    UserFile user_file(platform_, path_);
    return login_user(
               user_file, user, [&](std::string_view) { return password; }, login)
        .is_ok();
  }
};

TEST_F(UserNamesTest, AddFillsFreeSlotsInOrderThenGrowsTheFile) {
  write_users({{"super", "root", 1, 3}, {"guest"}, {""}, {"bob", "old", 5, 5, 77, "W:\\BOB"}, {""}});
  platform_.clock = 700000000;
  add("carol", "c1");  // the first free slot
  add("bob", "b2");    // an existing user: only the password changes
  add("Bob", "b3");    // letter case counts: a new user, in the next free slot
  add("super", "s4");  // keeps its flags
  add("dave", "d5");   // no slot is free: the file grows
  leave();
  run();
  EXPECT_EQ(row(23), "Please wait, modifying user file");
  const auto b = file();
  ASSERT_EQ(b.size(), record_at(6));
  EXPECT_EQ(name_at(2), "carol");
  EXPECT_EQ(name_at(4), "Bob");
  EXPECT_EQ(name_at(5), "dave");
  for (std::size_t slot : {2u, 4u, 5u}) {
    const std::size_t r = record_at(slot);
    EXPECT_EQ(le16(b, r + 8), 1) << "a fresh record";
    EXPECT_EQ(le16(b, r + 16), slot);
    EXPECT_EQ(le32(b, r + 4), 700000000u);
  }
  const std::size_t bob = record_at(3);
  EXPECT_EQ(le16(b, bob + 8), 5);
  EXPECT_EQ(le32(b, bob + 0), 77u);
  EXPECT_EQ(text_at(b, bob + 80, 128), "W:\\BOB");
  EXPECT_EQ(le16(b, record_at(0) + 8), 3);
  for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
           {"carol", "c1"}, {"bob", "b2"}, {"Bob", "b3"}, {"super", "s4"}, {"dave", "d5"}}) {
    EXPECT_TRUE(logs_in(user, password)) << user;
  }
  // One line of the trail for each change written, in slot order; no password.
  const std::string in = " in " + path_;
  std::vector<std::string> trail;
  for (const auto& [kind, line] : platform_.trail_lines) {
    EXPECT_EQ(kind, ChangeTrail::kUsers);
    trail.push_back(line);
  }
  EXPECT_EQ(trail, (std::vector<std::string>{"password set: 'super'" + in, "user added: 'carol'" + in,
                                             "password set: 'bob'" + in, "user added: 'Bob'" + in,
                                             "user added: 'dave'" + in}));
}

TEST_F(UserNamesTest, PasswordShowsAsStarsAndAPartialTailIsWrittenOver) {
  write_users({{"super"}, {"guest"}});
  auto bytes = file();
  bytes.resize(bytes.size() + 100, 0xEE);  // not a whole record
  write_bytes(path_, bytes);
  terminal_.press(KeyCode::kEnter);
  terminal_.type("carol");
  terminal_.press(KeyCode::kTab);
  terminal_.type("secret");
  terminal_.then([&] {
    EXPECT_EQ(row(22), " PASSWORD ******");
    EXPECT_EQ(row(21).find("secret"), std::string::npos);
  });
  terminal_.press(KeyCode::kEnter);
  leave();
  run();
  ASSERT_EQ(file().size(), record_at(3));
  EXPECT_EQ(name_at(2), "carol");
  EXPECT_TRUE(logs_in("carol", "secret"));
}

// A user deleted while logged in is logged out first: the count of users
// logged in is set from the records (mending a wrong one), and the log-in
// file goes as a log out removes it.
TEST_F(UserNamesTest, DeletingALoggedInUserLogsThemOutFirst) {
  write_bytes(dir_.file("bob.log"), {1});
  write_bytes(dir_.file("carol.log"), {1});
  write_users(
      {{"super"}, {"guest"}, {"bob", "b", 9, 5, 794567102, "bob.log"}, {"carol", "", 1, 1, 794567102, "carol.log"}}, 7);
  remove("bob");
  leave();
  run();
  const auto after = file();
  EXPECT_EQ(name_at(2), "");
  EXPECT_EQ(le32(after, record_at(2) + 0), 0u);
  EXPECT_EQ(text_at(after, record_at(2) + 80, 128), "");
  EXPECT_EQ(after[173], 1) << "carol alone shows a log-in";
  EXPECT_FALSE(exists(dir_.file("bob.log")));
  EXPECT_TRUE(exists(dir_.file("carol.log")));
  EXPECT_EQ(name_at(3), "carol");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UserNamesTest, ANewUserInTheSlotOfADeletedLoggedInUserComesAfterTheLogOut) {
  // bob is deleted and dave, added in the same visit, takes bob's slot:
  // bob is still logged out first.
  write_bytes(dir_.file("bob.log"), {1});
  write_users({{"super"}, {"guest"}, {"bob", "b", 9, 5, 794567102, "bob.log"}}, 7);
  remove("bob");
  add("dave", "d");
  leave();
  run();
  const auto after = file();
  EXPECT_EQ(name_at(2), "dave");
  EXPECT_EQ(le32(after, record_at(2) + 0), 0u) << "dave is not logged in";
  EXPECT_EQ(after[173], 0) << "the count healed";
  EXPECT_FALSE(exists(dir_.file("bob.log")));
  EXPECT_TRUE(logs_in("dave", "d"));
  std::vector<std::string> trail;
  for (const auto& [kind, line] : platform_.trail_lines) trail.push_back(line.substr(0, line.find(':')));
  EXPECT_EQ(trail, (std::vector<std::string>{"user logged out", "user deleted", "user added"}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UserNamesTest, DeleteOffersOnlyOtherUsersAndFreesTheSlot) {
  write_users({{"super"}, {"guest"}, {"bob", "b", 9, 5, 44, "F"}, {""}, {"carol"}});
  const auto before = file();
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kPick);
  terminal_.then([&] {
    EXPECT_EQ(row(1), " bob");
    EXPECT_EQ(row(2), " carol");
    EXPECT_EQ(row(3), "");
  });
  terminal_.press(KeyCode::kEnter);  // bob
  terminal_.press(KeyCode::kEnter);
  remove("super");  // typed: never deleted
  remove("guest");
  remove("nobody");  // not in the list: nothing happens
  leave();
  run();
  const auto after = file();
  ASSERT_EQ(after.size(), before.size()) << "the file never shrinks";
  EXPECT_EQ(name_at(2), "");
  EXPECT_EQ(le16(after, record_at(2) + 8), 1);
  EXPECT_EQ(le32(after, record_at(2) + 0), 0u);
  EXPECT_EQ(password_of(after, record_at(2)), "");
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + record_at(2), before.begin()));
  EXPECT_TRUE(std::equal(after.begin() + record_at(3), after.end(), before.begin() + record_at(3)));
}

// A list longer than the window, with free slots and the built-in users
// among the others: whichever way the window moves, its rows are the
// offered users in the order of their slots, and each pick deletes the
// user it shows.
TEST_F(UserNamesTest, ALongDeleteListShowsAndDeletesTheUserOfEachRow) {
  std::vector<TestUser> users = {{"super"}};
  std::vector<std::string> offered;
  for (int i = 0; i < 300; ++i) {
    if (i == 100) users.push_back({"guest"});
    std::string name = i % 7 == 3 ? std::string() : "u" + std::to_string(1000 + i);
    users.push_back({name});
    if (!name.empty()) offered.push_back(name);
  }
  write_users(users);
  const auto slot_of = [&](const std::string& name) {
    for (std::size_t slot = 0; slot < users.size(); ++slot) {
      if (users[slot].name == name) return slot;
    }
    return users.size();
  };
  // The window's rows 1 to 14 follow each other in the list.
  const auto rows_in_order = [&](const std::string& where) {
    const auto first = std::find(offered.begin(), offered.end(), row(1).substr(1));
    ASSERT_NE(first, offered.end()) << where << ": " << row(1);
    for (int r = 2; r <= 14 && first + (r - 1) < offered.end(); ++r) {
      EXPECT_EQ(row(r), " " + *(first + (r - 1))) << where << ", row " << r;
    }
  };
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kPick);
  terminal_.then([&] { rows_in_order("opened"); });
  terminal_.press(KeyCode::kPageDown, 9);
  terminal_.then([&] { rows_in_order("paged down"); });
  terminal_.press(KeyCode::kEnd);
  terminal_.then([&] { rows_in_order("at the end"); });
  terminal_.press(KeyCode::kPageUp, 4);
  terminal_.then([&] { rows_in_order("paged up"); });
  terminal_.press(KeyCode::kHome);
  terminal_.press(KeyCode::kDown, 130);
  terminal_.press(KeyCode::kEnter);  // the 131st user offered
  terminal_.press(KeyCode::kEnter);
  remove(offered[200]);  // typed
  leave();
  run();
  EXPECT_EQ(name_at(slot_of(offered[130])), "");
  EXPECT_EQ(name_at(slot_of(offered[200])), "");
  EXPECT_EQ(name_at(slot_of(offered[129])), offered[129]);
  EXPECT_EQ(name_at(slot_of(offered[131])), offered[131]);
  EXPECT_EQ(name_at(slot_of("guest")), "guest");
}

TEST_F(UserNamesTest, LeavingWithoutChangesWritesNothing) {
  write_users({{"super"}, {"guest"}, {"bob"}});
  const auto before = file();
  leave();
  run();
  EXPECT_EQ(row(23), "Please wait, modifying user file");
  EXPECT_EQ(platform_.write_calls, 0);
  EXPECT_EQ(file(), before);
}

TEST_F(UserNamesTest, LongStoredNameIsOfferedDeletedOrKeptWhole) {
  const std::string long_name = "abcdefghijklmnopqrstuvwxyz";  // 26: more than the forms take
  write_users({{"super"}, {"guest"}, {long_name, "old"}});
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kPick);
  terminal_.then([&] { EXPECT_EQ(row(1), " " + long_name); });
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEscape);  // DELETE cancelled: the name stays for ADD
  terminal_.press(KeyCode::kHome);
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(21), "ADD  NAME " + long_name); });
  terminal_.press(KeyCode::kTab);
  terminal_.type("new");
  terminal_.press(KeyCode::kEnter);
  leave();
  run();
  EXPECT_EQ(name_at(2), long_name);
  EXPECT_TRUE(logs_in(long_name, "new"));
  EXPECT_EQ(file().size(), record_at(3));
}

TEST_F(UserNamesTest, ChangesByOtherWorkstationsMeanwhileSurvive) {
  write_users({{"super"}, {"guest"}, {""}, {"bob", "old"}, {"dan"}});
  add("bob", "new");
  add("carol", "c");  // meant for the free slot 2
  remove("dan");
  terminal_.then([&] {
    // While the menu is open: bob logs in at a workstation, eve is given
    // slot 2, and dan's slot goes to frank.
    write_from_other_process(record_at(3), user_record_bytes({"bob", "old", 12345, 1, 99, "W:\\BOB"}, 3));
    write_from_other_process(record_at(2), user_record_bytes({"eve", "e"}, 2));
    write_from_other_process(record_at(4), user_record_bytes({"frank", "f"}, 4));
  });
  leave();
  run();
  const auto b = file();
  EXPECT_EQ(le32(b, record_at(3)), 99u) << "bob's log-in survives his new password";
  EXPECT_EQ(text_at(b, record_at(3) + 80, 128), "W:\\BOB");
  EXPECT_TRUE(logs_in("bob", "new"));
  EXPECT_EQ(name_at(2), "eve");
  EXPECT_EQ(name_at(4), "frank");
  EXPECT_EQ(name_at(5), "carol") << "the new user goes where there is room now";
  EXPECT_TRUE(logs_in("eve", "e"));
  EXPECT_TRUE(logs_in("frank", "f"));
  EXPECT_EQ(errors_, std::vector<int>{kErrorChangedUser}) << "dan was not deleted: frank has his slot";
}

// A new password for a user whom another workstation deleted meanwhile is
// not written anywhere, and the administrator is told.
TEST_F(UserNamesTest, AChangeForAUserGoneMeanwhileIsReported) {
  write_users({{"super"}, {"guest"}, {"bob", "old"}});
  add("bob", "new");
  terminal_.then([&] { write_from_other_process(record_at(2), user_record_bytes({""}, 2)); });
  leave();
  terminal_.then([&] { EXPECT_EQ(row(23), "User was changed by another workstation"); });
  terminal_.press(KeyCode::kEnter);
  run();
  EXPECT_EQ(errors_, std::vector<int>{kErrorChangedUser});
  EXPECT_EQ(name_at(2), "");
  EXPECT_FALSE(logs_in("bob", "new"));
}

TEST_F(UserNamesTest, RefusedLockAsksAgainUntilGrantedOrGivenUp) {
  for (const bool give_up : {false, true}) {
    SCOPED_TRACE(give_up ? "N" : "retry");
    write_users({{"super"}, {"guest"}, {"bob", "old"}, {""}});
    auto other = std::make_unique<LockHolder>(path_, true, record_at(2) + 100, 1);
    ASSERT_TRUE(other->held());
    add("bob", "new");
    add("carol", "c");
    leave();
    terminal_.then([&] { EXPECT_EQ(row(23), "Unable to lock user file. Try again ? (Y/N)"); });
    terminal_.type("y");  // still locked: asked again
    terminal_.then([&] {
      EXPECT_EQ(row(23), "Unable to lock user file. Try again ? (Y/N)");
      if (!give_up) other.reset();  // the other workstation is done
    });
    terminal_.type(give_up ? "n" : "y");
    run();
    other.reset();
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(logs_in("bob", "new"), !give_up);
    EXPECT_EQ(logs_in("bob", "old"), give_up);
    EXPECT_TRUE(logs_in("carol", "c")) << "the other records are written either way";
  }
}

// A lock that the lock service refuses (no other holder) is error 15,
// whichever lock of the save it is (a deletion with its log out, an add,
// a password changed): never the question that waits for another
// workstation, and the save is made whole on the next leave.
TEST_F(UserNamesTest, ALockThatFailsIsError15NeverTheBusyQuestion) {
  // The locks of a healthy save, counted; then each fails in turn.
  int locks = 0;
  for (int failing = -1; failing < locks; ++failing) {
    SCOPED_TRACE("lock " + std::to_string(failing));
    write_users({{"super"}, {"guest"}, {"bob", "old", 1, 1, 5, "bob.lck"}, {"dave", "d"}});
    errors_.clear();
    remove("bob");
    add("carol", "c");
    add("dave", "d2");
    bool asked = false;
    terminal_.then([&] {
      platform_.lock_calls = 0;
      if (failing >= 0) platform_.fail_lock_at = failing;
    });
    leave();
    if (failing >= 0) {
      // What the failed save shows, each dismissed with a key the menu
      // ignores; then the menu is left again, the lock service working.
      for (int i = 0; i < 3; ++i) {
        terminal_.then([&] { asked = asked || row(23).starts_with("Unable to lock user file"); });
        terminal_.type("Z");
      }
      terminal_.then([&] {
        if (platform_.lock_calls <= failing) ADD_FAILURE() << "the save made fewer locks";
        platform_.fail_lock_at.reset();
      });
      leave();
    }
    run();
    if (failing < 0) locks = platform_.lock_calls;
    EXPECT_FALSE(asked);
    EXPECT_EQ(errors_, failing < 0 ? std::vector<int>{} : std::vector<int>{kErrorLocksFailed});
    EXPECT_TRUE(logs_in("carol", "c"));
    EXPECT_FALSE(logs_in("bob", "old"));
    EXPECT_TRUE(logs_in("dave", "d2"));
  }
  EXPECT_GT(locks, 0);
}

TEST_F(UserNamesTest, FailedWriteIsShownAndTriedAgainOnTheNextLeave) {
  // The disk that fills inside bob's record cannot take the old bytes back
  // either: the user is told that the record may be damaged.
  // Both cut inside the name, so that the record holds neither version.
  const Fault faults[] = {
      {"disk full inside a record", disk_full_after(30), kErrorWriteUserFile},
      {"write cut short",
       [](FaultyPlatform& p) {
         p.short_write_at = p.write_calls;
         p.short_write_bytes = 30;
       },
       kErrorWriteUserFile},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    const bool damaged = std::string(fault.what) == "disk full inside a record";
    write_users({{"super"}, {"guest"}, {"bob", "old"}});
    errors_.clear();
    add("bob", "new");
    add("carol", "c");
    terminal_.then([&] { fault.arm(platform_); });
    leave();
    terminal_.then([&] {
      EXPECT_EQ(row(23), "Error writing user file");
      platform_ = FaultyPlatform();
    });
    terminal_.press(KeyCode::kEnter);
    if (damaged) {
      terminal_.then(
          [&] { EXPECT_EQ(row(23), "The record of 'bob' may be damaged: check it before anyone logs in with it"); });
      terminal_.press(KeyCode::kEnter);
    }
    terminal_.then([&] { EXPECT_EQ(row(21).substr(0, 9), "USERNAMES") << "the menu stays"; });
    leave();
    run();
    EXPECT_EQ(errors_, std::vector<int>{fault.error});
    EXPECT_TRUE(logs_in("bob", "new"));
    EXPECT_TRUE(logs_in("carol", "c"));
  }
}

TEST_F(UserNamesTest, AWriteTheDriveCarriedOutButAnsweredWithAnErrorIsDone) {
  // Every flush fails, but the records read back are the new ones: the
  // changes were made, the menu ends and says no error.
  write_users({{"super"}, {"guest"}, {"bob", "old"}});
  add("bob", "new");
  add("carol", "c");
  terminal_.then([&] { failing_sync(platform_); });
  leave();
  run();
  EXPECT_EQ(errors_, std::vector<int>{});
  platform_ = FaultyPlatform();
  EXPECT_TRUE(logs_in("bob", "new"));
  EXPECT_TRUE(logs_in("carol", "c"));
}

// The list of 1 500 users is read in two pieces; the read of piece
// `failing` fails: error 16, not "Not enough memory", and nothing written.
// One run a test: the scripted terminal serves one visit.
void UserNamesTest::expect_error_16_when_read_fails_at(int failing) {
  std::vector<TestUser> users(1500, TestUser{"u"});
  for (std::size_t i = 0; i < users.size(); ++i) users[i].name = "u" + std::to_string(i);
  write_users(users);
  const auto before = file();
  platform_.fail_read_at = failing;
  run();
  EXPECT_EQ(errors_, std::vector<int>{kErrorReadFile});
  EXPECT_EQ(file(), before);
}

TEST_F(UserNamesTest, AListThatFailsToReadAtItsFirstPieceIsError16) { expect_error_16_when_read_fails_at(0); }

TEST_F(UserNamesTest, AListThatFailsToReadAtALaterPieceIsError16AndNothingIsOffered) {
  expect_error_16_when_read_fails_at(1);
}

TEST_F(UserNamesTest, FullListSaysSoAndAddsNothing) {
  std::vector<TestUser> users(kMaxUsers, TestUser{"u"});
  for (std::size_t i = 0; i < users.size(); ++i) users[i].name = "u" + std::to_string(i);
  write_users(users);
  const auto before = file();
  add("newcomer", "x");
  terminal_.then([&] { EXPECT_NE(row(23).find("32767 users"), std::string::npos) << row(23); });
  terminal_.press(KeyCode::kEnter);
  add("u7", "seven");  // an existing user still gets a new password
  leave();
  run();
  const auto after = file();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(logs_in("u7", "seven"));
}

// Every write of the menu, cut short by a crash: each record is either as
// it was or as the menu meant it, never a mix.
TEST_F(UserNamesTest, InterruptedSaveLeavesEveryRecordOldOrNew) {
  write_users({{"super"}, {"guest"}, {""}, {"bob", "old"}, {"dan"}});
  const auto original = file();
  auto flow = [&](Platform& platform) {
    HeadlessSession session(platform);
    add(session.terminal, "carol", "c");
    add(session.terminal, "bob", "new");
    remove(session.terminal, "dan");
    session.terminal.press(KeyCode::kEscape);
    UserFile user_file(platform, path_);
    run_user_names(session.context, user_file);
  };
  flow(platform_);
  const auto saved = file();
  ASSERT_NE(saved, original);
  for (int writes = 1; writes <= 3; ++writes) {
    write_bytes(path_, original);
    EXPECT_TRUE(killed_during(writes, [&](FaultyPlatform& platform) { flow(platform); }))
        << "the save made fewer writes than " << writes;
    const auto now = file();
    ASSERT_EQ(now.size(), original.size());
    for (std::size_t slot = 0; slot < 5; ++slot) {
      const auto at = [&](const std::vector<std::uint8_t>& b) {
        return std::vector<std::uint8_t>(b.begin() + record_at(slot), b.begin() + record_at(slot + 1));
      };
      EXPECT_TRUE(at(now) == at(original) || at(now) == at(saved)) << "slot " << slot << " after write " << writes;
    }
  }
}

}  // namespace
}  // namespace bk::test
