// The work file a recorded game spills its records to: a per-user file with a
// unique name under the state folder ($XDG_STATE_HOME/Quorvale, default
// ~/.local/state/Quorvale), never in the installation folder, which may be
// read-only and is shared by every instance of the program. One per engine, so
// that each game starts without one; the file goes when the object does.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class RecordSpillFile {
 public:
  RecordSpillFile() = default;
  RecordSpillFile(const RecordSpillFile&) = delete;
  RecordSpillFile& operator=(const RecordSpillFile&) = delete;
  ~RecordSpillFile() { remove(); }

  // The folder the spill files go to; empty when no home can be found.
  static std::string state_folder();

  bool is_open() const { return m_stream != nullptr; }
  std::FILE* stream() const { return m_stream; }
  const std::string& path() const { return m_path; }

  // A new empty file of a unique name in the state folder (the folders made
  // owner-only where missing), opened for reading and appending. False, with a
  // log line, when it cannot be made.
  bool create();
  // Closes the file if it is open and deletes it.
  void remove();

  // The byte offset the next replay batch reads from.
  int64_t m_file_pos = 0;
  // A failure has been logged already; the next one is not logged again until
  // something worked.
  bool m_failure_logged = false;

 private:
  std::FILE* m_stream = nullptr;
  std::string m_path;
};
