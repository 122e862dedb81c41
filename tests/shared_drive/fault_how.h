// How a planned operation of the tests' drive goes wrong: what the test
// plans (FaultDrive) and what the drive (lock_fs) carries out, written as
// its number into the plan that the two share.
#pragma once

namespace bk::test {

enum class FaultHow {
  kNone = 0,          // carried out as asked
  kFail = 1,          // not carried out; answered with the error
  kDoneThenFail = 2,  // carried out, then answered with the error: the reply lost
  kGone = 3,          // this and every later operation fail: the server gone
  kShort = 4,         // a read or write moves half of what it was asked
  // A rename onto a file that is open through the drive is refused with
  // the error (EBUSY), as an SMB server refuses one; any other goes ahead.
  kRefusedOverOpen = 5,
};

}  // namespace bk::test
