// Bytes out, unchanged: no console code page, no CR before LF.
#pragma once

#include <stdexcept>
#include <string>

namespace flzcli {

// Standard output could not take what was written (a full disk, say).
struct WriteError : std::runtime_error {
  WriteError() : std::runtime_error("cannot write to standard output") {}
};
// Standard output is a pipe whose reader has gone: a normal end, as for any
// tool piped into head.
struct OutputClosed {};

void useBinaryOutput();  // once, before anything is written
void writeOut(const std::string& bytes);  // throws WriteError or OutputClosed
void flushOut();                          // throws WriteError or OutputClosed
void writeErr(const std::string& bytes);  // never throws

// The name every message of the command starts with, as people typed it
// ("./run list", "flz-list"); set once, at the start.
const char* commandName();
void nameCommand(const std::string& name);
// The command's message on stderr, as one line: its name, ": ", the text.
// Never throws.
void say(const std::string& message);
// A bad command line's message, for stderr: the name and why, the usage line
// when there is one, and where the options are told.
std::string usageError(const std::string& why, const std::string& usage = "");

// Where the listing's lines go: standard output, or nowhere, for the rounds
// of a soak before the last (they format the same lines all the same).
class Output {
 public:
  explicit Output(bool write) : write_(write) {}
  void line(const std::string& text) {
    if (write_) writeOut(text);
  }
  void say(const std::string& message) {
    if (write_) flzcli::say(message);
  }

 private:
  bool write_;
};

}  // namespace flzcli
