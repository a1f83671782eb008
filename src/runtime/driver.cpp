#include "driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "event_log.h"
#include "json_fields.h"
#include "permission.h"

namespace rt {

namespace {
// Looks only for the display object held by the field `wanted`.
class FieldLookup final : public Fields {
 public:
  explicit FieldLookup(std::string_view wanted) : wanted_(wanted) {}
  using Fields::object;
  void object(std::string_view name, DisplayObject* obj) override {
    if (!found_ && name == wanted_) found_ = obj;
  }
  void null(std::string_view) override {}
  DisplayObject* found() const { return found_; }

 private:
  void boolean(std::string_view, bool) override {}
  void integer(std::string_view, long long) override {}
  void number(std::string_view, double) override {}
  void text(std::string_view, std::string_view) override {}
  void gridRows(std::string_view, std::span<const std::span<const int>>) override {}
  void listBegin(std::string_view) override {}
  void listItem(const DisplayObject*) override {}
  void listEnd() override {}

  std::string_view wanted_;
  DisplayObject* found_ = nullptr;
};

std::string compact(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

Driver::Driver(Runtime& runtime, TextOut out, Screenshot screenshot)
    : rt_(runtime), out_(std::move(out)), screenshot_(std::move(screenshot)) {}

void Driver::emit(const nlohmann::json& j) {
  emitLine(compact(j));
}

void Driver::emitLine(std::string text) {
  text += '\n';
  out_(text);
}

void Driver::error(const std::string& what, int lineNo) {
  emit({{"error", what}, {"line", lineNo}});
}

DisplayObject* Driver::find(const std::string& path) const {
  DisplayObject* o = rt_.root();
  std::string_view rest(path);
  while (o && !rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty()) continue;
    FieldLookup f(part);
    o->reflect(f);
    o = f.found() ? f.found() : o->getChildByName(part);
  }
  return o;
}

namespace {
double round3(double v) {
  return std::round(v * 1000) / 1000;
}

// What separates the words of a line.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Two numbers, as in "pointer X Y"; anything after them is ignored. Only finite ones: a point
// at no place cannot be tapped.
bool twoNumbers(const std::string& s, double& a, double& b) {
  const char* p = s.c_str();
  char* end = nullptr;
  a = std::strtod(p, &end);
  if (end == p || !std::isfinite(a)) return false;
  p = end;
  b = std::strtod(p, &end);
  return end != p && std::isfinite(b);
}

// A plain decimal short enough that it cannot overflow (`digits` at most): what a played-back
// script is made of, read without the general parsing below. Nothing for anything else.
std::optional<long long> plainNumber(std::string_view s, std::size_t digits) {
  if (s.empty() || s.size() > digits) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A node as `dump` shows it, but for its children: "children" is null, to be written in place.
nlohmann::json ownFields(const DisplayObject& o) {
  nlohmann::json n;
  n["name"] = o.name;
  n["class"] = o.className();
  n["x"] = round3(o.x);
  n["y"] = round3(o.y);
  n["scaleX"] = round3(o.scaleX);
  n["scaleY"] = round3(o.scaleY);
  n["alpha"] = round3(o.alpha);
  n["visible"] = o.visible;
  if (auto* clip = dynamic_cast<const Clip*>(&o)) {
    n["frame"] = clip->currentFrame();
    n["playing"] = clip->isPlaying();
  }
  Rect b = o.bounds();
  n["bounds"] = {round3(b.x), round3(b.y), round3(b.w), round3(b.h)};
  if (const std::string* t = o.textContent()) n["text"] = *t;
  JsonFields f;
  const_cast<DisplayObject&>(o).reflect(f);
  n["fields"] = f.json();
  n["children"] = nullptr;
  return n;
}
}  // namespace

void Driver::writeTree(const DisplayObject& o, std::string& out) {
  // One node at a time through nlohmann (its key order, its numbers), the children written
  // where the placeholder stands: a level's whole tree as JSON values is about ten times
  // the size of its text, and the game would hold both at once for each dump.
  static constexpr std::string_view kKey = "\"children\":", kSlot = "\"children\":null";
  const std::string own = compact(ownFields(o));
  // Keys are sorted, and only "alpha" (a number) and "bounds" (numbers) come before it.
  const std::size_t slot = own.find(kSlot);
  out.append(own, 0, slot + kKey.size());
  out += '[';
  bool first = true;
  for (const auto& c : o.children()) {
    if (!first) out += ',';
    first = false;
    writeTree(*c, out);
  }
  out += ']';
  out.append(own, slot + kSlot.size());
}

std::string Driver::withTree(const nlohmann::json& head, const std::string& tree) {
  // "tree" sorts after every key an answer has ("hash", "path", "t"), so it goes last.
  std::string text = compact(head);
  text.pop_back();
  text += ",\"tree\":";
  text += tree;
  text += '}';
  return text;
}

std::string Driver::stateHash(const DisplayObject& o) {
  std::string text;
  writeTree(o, text);
  return hashOf(text);
}

std::string Driver::hashOf(std::string_view text) {
  // FNV-1a over the compact dump: stable across runs and platforms, cheap next to the dump.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

Driver::Step Driver::execute(const std::string& raw, int lineNo) {
  // The command is the first word (a comment runs to the end of the line), the rest of the line
  // its argument, trimmed. Read in place: waits and keys are most of every script.
  std::string_view line(raw);
  line = line.substr(0, line.find('#'));
  std::size_t from = 0;
  while (from < line.size() && isSpace(line[from])) ++from;
  if (from == line.size()) return {};
  std::size_t to = from;
  while (to < line.size() && !isSpace(line[to])) ++to;
  const std::string_view cmd = line.substr(from, to - from);
  std::string_view args = line.substr(to);
  args = args.substr(0, args.find('\n'));
  const std::size_t first = args.find_first_not_of(" \t\r");
  args = first == std::string_view::npos ? std::string_view() : args.substr(first);
  args = args.substr(0, args.find_last_not_of(" \t\r") + 1);

  if (cmd == "wait") {
    std::optional<long long> ms = plainNumber(args, 18);
    if (!ms) {
      const std::string rest(args);
      try {
        std::size_t used = 0;
        ms = std::stoll(rest, &used);
        if (used != rest.size() || *ms < 0) throw std::invalid_argument("bad");
      } catch (const std::exception&) {
        error("wait needs a whole number of milliseconds", lineNo);
        return {};
      }
    }
    // The clock stops at its limit: a wait past it is refused whole rather than cut short,
    // so that the time a script asked for is the time that passed.
    if (*ms > Runtime::kClockLimit - rt_.now()) {
      error("wait " + std::to_string(*ms) + " would take the clock past its limit of " +
                std::to_string(Runtime::kClockLimit) + " ms",
            lineNo);
      return {};
    }
    return {Step::Wait, *ms};
  }
  if (cmd == "key") {
    if (auto code = plainNumber(args, 9)) {
      rt_.keyDown(static_cast<int>(*code));
      return {};
    }
    try {
      rt_.keyDown(std::stoi(std::string(args)));
    } catch (const std::exception&) {
      error("key needs a key code", lineNo);
    }
    return {};
  }
  if (cmd == "hold" || cmd == "keyup" || cmd == "focus") {
    // A key held down from `hold` to its `keyup` (the window's own key-down and key-up).
    const auto code = plainNumber(args, 9);
    if (!code) {
      error(std::string(cmd) + " needs a key code", lineNo);
    } else if (cmd == "hold") {
      rt_.keyHold(static_cast<int>(*code));
    } else if (cmd == "focus") {
      rt_.focusKey(static_cast<int>(*code));
    } else {
      rt_.keyUp(static_cast<int>(*code));
    }
    return {};
  }
  if (cmd == "blur") {
    rt_.releaseAll();
    return {};
  }
  const std::string rest(args);
  if (cmd == "tap") {
    DisplayObject* o = find(rest);
    if (!o) {
      error("no object at " + rest, lineNo);
      return {};
    }
    Rect b = o->bounds();
    double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    rt_.pointerDown(cx, cy);
    rt_.pointerUp(cx, cy);
    return {};
  }
  if (cmd == "pointer") {
    double px, py;
    if (!twoNumbers(rest, px, py)) {
      error("pointer needs X Y", lineNo);
      return {};
    }
    rt_.pointerDown(px, py);
    rt_.pointerUp(px, py);
    return {};
  }
  if (cmd == "press" || cmd == "release") {
    double px, py;
    if (!twoNumbers(rest, px, py)) {
      error(std::string(cmd) + " needs X Y", lineNo);
      return {};
    }
    if (cmd == "press")
      rt_.pointerDown(px, py);
    else
      rt_.pointerUp(px, py);
    return {};
  }
  if (cmd == "cancel") {
    rt_.pointerCancel();
    return {};
  }
  if (cmd == "answer") {
    auto s = parsePermission(rest);
    if (!s || *s == PermissionStatus::Unknown) {
      error("answer needs granted or denied", lineNo);
    } else if (!rt_.permission().deliver(*s)) {
      error("no permission request is pending", lineNo);
    }
    return {};
  }
  if (cmd == "dump") {
    DisplayObject* o = find(rest);
    if (!o) {
      error("no object at " + rest, lineNo);
      return {};
    }
    std::string tree;
    writeTree(*o, tree);
    emitLine(withTree({{"t", rt_.now()}, {"path", rest}, {"hash", hashOf(tree)}}, tree));
    return {};
  }
  if (cmd == "log") {
    emit({{"t", rt_.now()}, {"events", rt_.log().take()}});
    return {};
  }
  if (cmd == "screenshot") {
    std::string err;
    if (rest.empty()) {
      error("screenshot needs a file", lineNo);
    } else if (!screenshot_ || !screenshot_(rest, err)) {
      error("screenshot failed: " + err, lineNo);
    }
    return {};
  }
  if (cmd == "quit") return {Step::Quit, 0};
  error("unknown command " + std::string(cmd), lineNo);
  return {};
}

void Driver::finish() {
  emit({{"t", rt_.now()}, {"events", rt_.log().take()}});
}

void Driver::run(const LineIn& in) {
  std::string line;
  int lineNo = 0;
  while (!rt_.exitRequested() && in(line)) {
    ++lineNo;
    Step s = execute(line, lineNo);
    if (s.kind == Step::Quit) return;
    if (s.kind == Step::Wait) rt_.advance(s.wait);
  }
  if (rt_.exitRequested()) finish();
}

// ---- Recorder

namespace {
// Enough digits that the number reads back as the same double.
std::string exact(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
}  // namespace

Recorder::Recorder(Runtime& runtime, TextOut out, const std::string& header)
    : rt_(&runtime), out_(std::move(out)) {
  out_(header);
  runtime.setInputObserver(this);
}

Recorder::~Recorder() {
  finish();
}

void Recorder::line(const std::string& text) {
  if (!rt_) return;
  std::string out;
  if (pending_ > 0) out = "wait " + std::to_string(pending_) + "\n";
  pending_ = 0;
  // Passed on line by line: a run that crashes still leaves its inputs behind.
  out += text;
  out += '\n';
  out_(out);
}

void Recorder::keyDown(int code) {
  line("key " + std::to_string(code));
}
void Recorder::keyHold(int code) {
  line("hold " + std::to_string(code));
}
void Recorder::keyUp(int code) {
  line("keyup " + std::to_string(code));
}
void Recorder::releaseAll() {
  line("blur");
}
void Recorder::focusKey(int code) {
  line("focus " + std::to_string(code));
}
void Recorder::pointerDown(double px, double py) {
  line("press " + exact(px) + " " + exact(py));
}
void Recorder::pointerUp(double px, double py) {
  line("release " + exact(px) + " " + exact(py));
}
void Recorder::pointerCancel() {
  line("cancel");
}

void Recorder::finish() {
  if (!rt_) return;
  std::string out;
  if (pending_ > 0) out = "wait " + std::to_string(pending_) + "\n";
  pending_ = 0;
  if (DisplayObject* root = rt_->root())
    out += "# end: t " + std::to_string(rt_->now()) + ", hash " + Driver::stateHash(*root) + "\n";
  out_(out);
  rt_->setInputObserver(nullptr);
  rt_ = nullptr;
}

}  // namespace rt
