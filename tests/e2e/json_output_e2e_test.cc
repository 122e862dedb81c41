// -json: every listing line by line as JSON, checked field by field against
// the text form of the same run.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "e2e/e2e_fixture.h"
#include "runtime/text/code_page.h"
#include "runtime/text/text_format.h"
#include "support/data_file_bytes.h"
#include "support/json_line.h"
#include "support/lock_holder.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

// Returns one part more than there are separators, so text ending in the separator gives an empty
// last part and empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char at) {
  std::vector<std::string> parts;
  for (std::size_t end; (end = text.find(at)) != std::string_view::npos; text.remove_prefix(end + 1)) {
    parts.emplace_back(text.substr(0, end));
  }
  parts.emplace_back(text);
  return parts;
}

// A JSON string's characters back as the bytes of `page`: what the file holds.
std::string bytes_of(const std::string& utf8, const CodePage& page) {
  // Each character shrinks to one byte: under cp850 the two UTF-8 bytes C3 A9 become 0x82. A
  // failure comes back as a text in brackets, which then shows up in the caller's failed
  // comparison.
  std::string bytes;
  for (std::string_view rest = utf8; !rest.empty();) {
    const Utf8Character c = decode_utf8(rest);
    // Must return here: removing a prefix of length 0 would repeat the loop forever.
    if (c.length == 0) return "(not UTF-8)";
    const std::optional<std::uint8_t> byte = page.byte_of(c.character);
    if (!byte) return "(not in the code page)";
    bytes += static_cast<char>(*byte);
    rest.remove_prefix(c.length);
  }
  return bytes;
}

// The text form prints a missing value as "-", where JSON has null.
std::string text_or_dash(const JsonValue& v, const CodePage& page) {
  return v.kind == JsonValue::Kind::kNull ? "-" : escape_text(bytes_of(v.text, page));
}

class JsonOutputTest : public ProgramTest {
 protected:
  // specs_ is initialized before this body runs, from the dir_ of the base class. The names hold a
  // quote, a control character and bytes above 0x7F, which the two forms have to write
  // differently.
  JsonOutputTest() {
    fs::create_directory(specs_);
    auto bytes = user_file_bytes(specs_, 1,
                                 {{"super", "root"},
                                  {"guest"},
                                  {"Jos\x82", "pw", 1, 1, k1995, "C:\\TMP\\caf\x82\t1"},
                                  {"", "", 0, 0},
                                  {"a\"b\x1B", "", 1, 1, k1995}});
    // The count of users logged in: two of the records above carry a log-in time. The -verify test
    // later makes this byte wrong on purpose.
    bytes[173] = 2;
    write_bytes(user_file(), bytes);
    ::chmod(user_file().c_str(), 0660);
    // Type 4095 fills the four columns the text form has for it, and flags 1 marks an autostyle.
    write_bytes(specs_ + "/styles.twx", styles_file_bytes({{.name = "Caf\x82", .type = 4095, .category = 1, .flags = 1},
                                                           {.name = "Plain", .type = 12, .category = 15}},
                                                          0));
    write_bytes(specs_ + "/a.lib",
                spec_library_bytes(
                    {{"ALPHA", 0, pattern(3, 1)}, {"B\x82TA", 3, pattern(3, 2)}, {"GAMMA", 2, pattern(3, 3)}}, 3));
  }
  // The text form and the JSON form of one job, both through a pipe.
  std::pair<ProcessResult, ProcessResult> both(std::vector<std::string> args, const std::string& input,
                                               std::vector<std::string> environment = {}) {
    ProcessOptions text = program(args);
    text.environment.insert(text.environment.end(), environment.begin(), environment.end());
    // Copied after the environment is complete, so the two runs differ in -json alone.
    ProcessOptions json = text;
    json.args.insert(json.args.begin(), "-json");
    return {run_process(text, input), run_process(json, input)};
  }
  std::string specs_ = dir_.file("specs");
};

// The text form's lines beside the JSON form's objects, one object a line;
// the test fails, and both are empty, where the JSON is no JSON Lines or
// the counts differ.
struct Paired {
  // Both have the same length, and lines[i] belongs to objects[i].
  std::vector<std::string> lines;
  std::vector<JsonObject> objects;
};
Paired paired(const ProcessResult& text, const ProcessResult& json) {
  std::vector<std::string> lines = split(text.out, '\n');
  // The split leaves an empty part behind the final line end. Output with nothing in it becomes no
  // lines at all.
  lines.pop_back();  // after the last line end
  const std::optional<std::vector<JsonObject>> objects = parse_json_lines(json.out);
  if (!objects) {
    // ADD_FAILURE does not stop the test, so callers must check that lines is not empty before
    // they index into objects.
    ADD_FAILURE() << "no JSON Lines: " << json.out;
    return {};
  }
  if (objects->size() != lines.size()) {
    ADD_FAILURE() << objects->size() << " objects for " << lines.size() << " lines";
    return {};
  }
  return {std::move(lines), *objects};
}

TEST_F(JsonOutputTest, UserListingHasTheTextFormsFieldsAsCharacters) {
  for (const char* page_name : {"cp850", "latin1"}) {
    SCOPED_TRACE(page_name);
    // The page used here to turn characters back into bytes must be the one the child gets through
    // BKADMIN_CODEPAGE.
    const CodePage& page = *CodePage::named(page_name);
    const auto [text, json] = both({"-ulist"}, "root\n", {std::string("BKADMIN_CODEPAGE=") + page_name});
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(json.status, 0) << json.err;
    const auto [lines, objects] = paired(text, json);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // One login file name contains a tab. The columns come out right only if the text form
      // escapes it.
      const std::vector<std::string> columns = split(lines[i], '\t');
      const JsonObject& o = objects[i];
      // Exactly the five fields compared below, so a field added to the JSON form alone is
      // noticed.
      ASSERT_EQ(o.size(), 5u) << lines[i];
      EXPECT_EQ(escape_text(bytes_of(o.at("name").text, page)), columns[0]);
      EXPECT_EQ(o.at("kind").text, columns[1]);
      EXPECT_EQ(o.at("password").text, columns[2]);
      EXPECT_EQ(o.at("login_time").kind == JsonValue::Kind::kNull ? "-" : o.at("login_time").text, columns[3]);
      EXPECT_EQ(text_or_dash(o.at("login_file"), page), columns[4]);
    }
    // Byte 0x82 is U+00E9 in cp850, C3 A9 in UTF-8, but U+0082 in latin1, which is C2 82.
    const std::string jose = page.name() == "cp850" ? "Jos\xC3\xA9" : "Jos\xC2\x82";  // é; latin1: a C1 control
    EXPECT_EQ(objects[2].at("name").text, jose);
    // Looks at the raw output, because after parsing an escaped character and a literal one are
    // the same.
    EXPECT_NE(json.out.find(page.name() == "cp850" ? "\"Jos\xC3\xA9\"" : "\"Jos\\u0082\""), std::string::npos)
        << "a C1 control is escaped: " << json.out;
    // The fifth user written is the fourth listed: the record with an empty name is left out.
    EXPECT_EQ(objects[3].at("name").text, "a\"b\x1B");
  }
}

TEST_F(JsonOutputTest, StyleAndLibraryListingsAndVerify) {
  const CodePage& cp850 = *CodePage::named("cp850");
  {
    const auto [text, json] = both({"-stlist"}, "root\n");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto [lines, objects] = paired(text, json);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const JsonObject& o = objects[i];
      // category padded to 11, three blanks, the type in 4, "   **  " or 7 blanks, the name
      std::string category = lines[i].substr(0, 11);
      category.erase(category.find_last_not_of(' ') + 1);
      EXPECT_EQ(o.at("category").text, category);
      EXPECT_EQ(std::stoi(lines[i].substr(14, 4)), std::stoi(o.at("type").text));
      EXPECT_EQ(lines[i].substr(18, 7) == "   **  ", o.at("autostyle").kind == JsonValue::Kind::kTrue);
      EXPECT_EQ(bytes_of(o.at("name").text, cp850), lines[i].substr(25));
    }
    EXPECT_EQ(objects[0].at("name").text, "Caf\xC3\xA9");
  }
  {
    const auto [text, json] = both({"-liblist", "a.lib"}, "root\n");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto [lines, objects] = paired(text, json);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::vector<std::string> columns = split(lines[i], '\t');
      const JsonObject& o = objects[i];
      EXPECT_EQ(o.at("position").text, columns[0]);
      EXPECT_EQ(escape_text(bytes_of(o.at("name").text, cp850)), columns[1]);
      std::string marks;
      for (const std::string& mark : o.at("marks").items) marks += (marks.empty() ? "" : ",") + mark;
      EXPECT_EQ(marks.empty() ? "-" : marks, columns[2]);
    }
    EXPECT_EQ(objects[1].at("marks").items, (std::vector<std::string>{"hidden", "readonly"}));
  }
  {
    // Damage, for lines to compare: a wrong count and a leftover of a save.
    auto bytes = read_bytes(user_file());
    bytes[173] = 9;
    write_bytes(user_file(), bytes);
    write_bytes(specs_ + "/a.lib.x1y2z3.tmp", {1});
    const auto [text, json] = both({"-verify"}, "");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(json.status, 1) << "the same answer in either form";
    const auto [lines, objects] = paired(text, json);
    ASSERT_FALSE(lines.empty());
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const JsonObject& o = objects[i];
      EXPECT_EQ(o.at("file").text + ": " + o.at("fault").text, lines[i]);
      EXPECT_EQ(o.at("kind").text, "fault");
    }
  }
}

// -json is made for scripts wherever it is given: no prompt through a pipe,
// a failure in one line and its status; each -verify and -repair line says
// what kind of line it is.
TEST_F(JsonOutputTest, ScriptsTellEachLineAndEachEndApart) {
  auto bytes = read_bytes(user_file());
  bytes[173] = 9;  // a wrong count: mended
  write_bytes(user_file(), bytes);
  write_bytes(specs_ + "/a.lib.x1y2z3.tmp", {1});  // a leftover: removed
  write_bytes(specs_ + "/short.lib", {1, 2});      // a damaged library: left
  ProcessResult r = run({"-json", "-repair"}, "root\n");
  EXPECT_EQ(r.status, 1) << r.err;
  const auto objects = parse_json_lines(r.out);
  ASSERT_TRUE(objects);
  std::map<std::string, int> kinds;
  for (const JsonObject& o : *objects) ++kinds[o.at("kind").text];
  EXPECT_EQ(kinds, (std::map<std::string, int>{{"left", 1}, {"mended", 2}})) << r.out;
  // A user file that another workstation writes: unchecked, not a fault.
  {
    const LockHolder writer(user_file(), true, 0, 10000);
    ASSERT_TRUE(writer.held());
    r = run({"-json", "-verify"});
  }
  EXPECT_EQ(r.status, 2);
  const auto verified = parse_json_lines(r.out);
  ASSERT_TRUE(verified);
  ASSERT_FALSE(verified->empty());
  EXPECT_EQ(verified->front().at("kind").text, "unchecked") << r.out;
  // -json -stlist through a pipe: no prompt; a damaged file is one line, 2.
  auto styles = read_bytes(specs_ + "/styles.twx");
  styles[4] = 200;  // counts more styles than the file holds
  write_bytes(specs_ + "/styles.twx", styles);
  r = run({"-json", "-stlist"}, "root\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, script_error("Styles file is damaged"));
  r = run({"-stlist"}, "root\n");
  EXPECT_EQ(r.status, 1) << "the Part's -stlist keeps its status";
}

TEST_F(JsonOutputTest, OnlyTheListingsTakeIt) {
  const ProcessResult r = run({"-json", "-logout", "bob"}, "root\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, script_error("-json is for -ulist, -liblist, -stlist, -verify and -repair"));
  const ProcessResult listed = run({"-json", "-ulist"}, "root\n");
  EXPECT_EQ(listed.status, 0);
  ProcessOptions options = program({"-ulist"});
  options.environment.push_back("BKADMIN_CODEPAGE=utf8");
  const ProcessResult warned = run_process(options, "root\n");
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.err,
            "bkadmin: warning: BKADMIN_CODEPAGE=utf8 names none of cp437, cp850, cp1252, latin1: cp850 is used\n");
}

}  // namespace
}  // namespace bk::test
