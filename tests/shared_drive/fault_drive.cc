/*
 * Steers the mounted file system through a control file that it reads before each counted
 * operation, and reads back its log. A new generation number makes it restart its counts and empty
 * the log. The first plan is written before the mount, because the drive opens the control file
 * without creating it.
 */
#include "shared_drive/fault_drive.h"

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace bk::test {

FaultDrive::FaultDrive(const std::string& root) : control_(root + "/faults") {
  write_plan("-", -1, 0, 0);
  drive_ = std::make_unique<LockFsDrive>(root, DriveLocks::kCarried, 1, control_);
}

void FaultDrive::write_plan(const std::string& kind, long index, int error, int how) {
  // After the constructor's generation 2, planning read 3 to fail with error 5 writes "3 read 3 5
  // 1".
  ++generation_;
  const std::string text = std::to_string(generation_) + " " + kind + " " + std::to_string(index) + " " +
                           std::to_string(error) + " " + std::to_string(how) + "\n";
  // In place: the drive keeps the file open and reads it before each call.
  std::fstream out(control_, std::ios::in | std::ios::out | std::ios::binary);
  if (!out) out.open(control_, std::ios::out | std::ios::binary);
  // The spaces blank out what a longer earlier plan left behind.
  out << text << std::string(64, ' ');
}

void FaultDrive::plan(const std::string& kind, long index, int error, FaultHow how) {
  write_plan(kind, index, error, static_cast<int>(how));
}

void FaultDrive::heal() { write_plan("-", -1, 0, 0); }

std::vector<DriveOperation> FaultDrive::operations() const {
  std::vector<DriveOperation> operations;
  std::ifstream in(control_ + ".log");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long number = 0;
    DriveOperation operation;
    if (fields >> number >> operation.kind >> operation.path) operations.push_back(operation);
  }
  return operations;
}

}  // namespace bk::test
