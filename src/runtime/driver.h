#pragma once

// The automation driver: carries out the commands of a script one line at a time and writes
// one JSON object a line for each answer.

#include <cstdint>
#include <functional>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

#include "input_observer.h"
#include "runtime.h"

namespace rt {

// Where answers and recorded lines go: each call a whole piece of text, to be passed on at once.
using TextOut = std::function<void(std::string_view text)>;
// The next line of a script into `line`; false at its end.
using LineIn = std::function<bool(std::string& line)>;

// For callers that hold streams (tests, the browser's console).
inline TextOut toStream(std::ostream& out) {
  return [&out](std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
  };
}

class Driver {
 public:
  using Screenshot = std::function<bool(const std::string& file, std::string& error)>;
  Driver(Runtime& runtime, TextOut out, Screenshot screenshot);
  Driver(Runtime& runtime, std::ostream& out, Screenshot screenshot)
      : Driver(runtime, toStream(out), std::move(screenshot)) {}

  struct Step {
    enum Kind { Done, Wait, Quit } kind = Done;
    Ms wait = 0;
  };
  // Carries out one line. `wait` is returned to the caller rather than run, so that a real
  // window can let real time pass; `run` below advances the virtual clock instead.
  Step execute(const std::string& line, int lineNo);
  // After the game ended by itself: the last log, with the exit.
  void finish();
  // Headless: every line of `in`, with waits on the virtual clock, until quit, the end of
  // input or the game's own exit.
  void run(const LineIn& in);
  void run(std::istream& in) {
    run([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); });
  }

  // PATH lookup from the app's root: fields holding display objects first, then children.
  DisplayObject* find(const std::string& path) const;
  // Appends what `dump` shows of the tree below `o`, as compact JSON text.
  static void writeTree(const DisplayObject& o, std::string& out);
  // The JSON object `head` with "tree" (text from writeTree) added as its last key.
  static std::string withTree(const nlohmann::json& head, const std::string& tree);
  // A hash of everything `dump` shows of the tree below `o` (16 hex digits), so that two runs
  // can be compared without comparing whole dumps.
  static std::string stateHash(const DisplayObject& o);
  static std::string hashOf(std::string_view dumpText);

 private:
  void error(const std::string& what, int lineNo);
  void emit(const nlohmann::json& j);
  void emitLine(std::string text);  // one answer, compact JSON text
  Runtime& rt_;
  TextOut out_;
  Screenshot screenshot_;
};

// Writes every input that reaches the runtime, with the virtual time between inputs, as a
// script of the driver: played back with `--headless --script`, it repeats the run exactly.
// Pointer presses and releases are written apart (press / release), at the exact coordinates.
class Recorder final : public InputObserver {
 public:
  // Attaches to `runtime`; `header` (comment lines, each ending in a line end) comes first.
  Recorder(Runtime& runtime, TextOut out, const std::string& header);
  Recorder(Runtime& runtime, std::ostream& out, const std::string& header)
      : Recorder(runtime, toStream(out), header) {}
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  // Writes the time not yet followed by an input and a closing comment with the state hash,
  // and detaches. Later inputs are not recorded.
  void finish();

  void advanced(Ms ms) override { pending_ += ms; }
  void keyDown(int code) override;
  void keyHold(int code) override;
  void keyUp(int code) override;
  void releaseAll() override;
  void focusKey(int code) override;
  void pointerDown(double px, double py) override;
  void pointerUp(double px, double py) override;
  void pointerCancel() override;

 private:
  void line(const std::string& text);
  Runtime* rt_;
  TextOut out_;
  Ms pending_ = 0;
};

}  // namespace rt
