#pragma once

// The automation driver: carries out the commands of a script one line at a time and writes
// one JSON object a line for each answer.

#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime.h"

namespace rt {

class Driver {
 public:
  using Screenshot = std::function<bool(const std::string& file, std::string& error)>;
  Driver(Runtime& runtime, std::ostream& out, Screenshot screenshot);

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
  void run(std::istream& in);

  // PATH lookup from the app's root: fields holding display objects first, then children.
  DisplayObject* find(const std::string& path) const;
  static nlohmann::json dumpNode(const DisplayObject& o);

 private:
  void error(const std::string& what, int lineNo);
  void emit(const nlohmann::json& j);
  Runtime& rt_;
  std::ostream& out_;
  Screenshot screenshot_;
};

}  // namespace rt
