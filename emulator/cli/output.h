// Bytes out, unchanged: no console code page, no CR before LF.
#pragma once

#include <stdexcept>
#include <string>

namespace flzcli {

// Standard output could not take what was written (a closed pipe, a full disk).
struct WriteError : std::runtime_error {
  WriteError() : std::runtime_error("cannot write to standard output") {}
};

void useBinaryOutput();  // once, before anything is written
void writeOut(const std::string& bytes);  // throws WriteError
void flushOut();                          // throws WriteError
void writeErr(const std::string& bytes);  // never throws

// Where the listing's lines go: standard output, or nowhere, for the rounds
// of a soak before the last (they format the same lines all the same).
class Output {
 public:
  explicit Output(bool write) : write_(write) {}
  void line(const std::string& text) {
    if (write_) writeOut(text);
  }

 private:
  bool write_;
};

}  // namespace flzcli
