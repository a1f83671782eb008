// Synthesises gravok's sound effects and background music, mono at 44100 Hz: short sounds as 16-bit
// WAV files, long ones (the music, the jingles) as Ogg Vorbis, a tenth of the size.
//
// Usage: sfxgen OUTPUT_DIR
//
// The output is reproducible byte for byte: noise comes from fixed-seed generators, and the maths uses
// only IEEE basic operations (sin and exp are computed here rather than by libm, whose last bits differ
// between versions), so a test can regenerate the files and compare them with the committed ones. The
// Vorbis encoder (Debian 12's libvorbis) is deterministic too: it draws no random numbers, and the
// stream's serial number is fixed here. Another release of libvorbis may encode other bytes.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLn10 = 2.30258509299404568402;

using Buffer = std::vector<double>;

// ---------------------------------------------------------------------------------------------------
// Deterministic maths.

double Sin(double x) {
  x -= kTwoPi * std::floor(x / kTwoPi + 0.5);  // now in [-pi, pi]
  if (x > kPi / 2) {
    x = kPi - x;
  } else if (x < -kPi / 2) {
    x = -kPi - x;
  }
  // Taylor series to x^15: error below 1e-9 on [-pi/2, pi/2].
  const double x2 = x * x;
  double p = -1.0 / 1307674368000.0;
  p = p * x2 + 1.0 / 6227020800.0;
  p = p * x2 - 1.0 / 39916800.0;
  p = p * x2 + 1.0 / 362880.0;
  p = p * x2 - 1.0 / 5040.0;
  p = p * x2 + 1.0 / 120.0;
  p = p * x2 - 1.0 / 6.0;
  p = p * x2 + 1.0;
  return p * x;
}

double Cos(double x) {
  return Sin(x + kPi / 2);
}

double Exp(double x) {
  if (x < -700.0) return 0.0;
  x = std::min(x, 700.0);
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;  // |r| <= ln2 / 2
  double p = 1.0 / 6227020800.0;
  for (double d : {479001600.0, 39916800.0, 3628800.0, 362880.0, 40320.0, 5040.0, 720.0, 120.0, 24.0, 6.0,
                   2.0, 1.0, 1.0}) {
    p = p * r + 1.0 / d;
  }
  return std::ldexp(p, static_cast<int>(k));
}

double Tanh(double x) {
  if (x > 20.0) return 1.0;
  if (x < -20.0) return -1.0;
  const double e = Exp(2.0 * x);
  return (e - 1.0) / (e + 1.0);
}

double Pow2(double x) {
  return Exp(x * kLn2);
}
double DbToGain(double db) {
  return Exp(db / 20.0 * kLn10);
}
double MidiHz(double midi) {
  return 440.0 * Pow2((midi - 69.0) / 12.0);
}

double Clamp01(double x) {
  return std::clamp(x, 0.0, 1.0);
}
double Lerp(double a, double b, double t) {
  return a + (b - a) * t;
}
double Smoothstep(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}
// Exponential decay that starts after a short linear attack, so no sound starts with a step.
double AttackDecay(double t, double attack, double tau) {
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  return Exp(-(t - attack) / tau);
}

long Samples(double seconds) {
  return std::lround(seconds * kRate);
}

// xorshift64*: tiny, fast and identical everywhere, unlike the standard distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed == 0 ? 1 : seed) {}
  double Uniform() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<double>((state_ * 2685821657736338717ULL) >> 11) / 9007199254740992.0;
  }
  double Bipolar() { return 2.0 * Uniform() - 1.0; }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint64_t state_;
};

// ---------------------------------------------------------------------------------------------------
// Filters.

// Trapezoidal state-variable filter: stays stable while its cutoff sweeps every sample.
class Svf {
 public:
  void Set(double cutoff, double q) {
    const double w = kPi * std::clamp(cutoff, 10.0, 0.45 * kRate) / kRate;
    const double g = Sin(w) / Cos(w);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  void Process(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low_ = v2;
    band_ = v1;
    high_ = x - k_ * v1 - v2;
  }
  double Low(double x) { return Process(x), low_; }
  double High(double x) { return Process(x), high_; }
  // Unity gain at the centre frequency whatever the Q.
  double Band(double x) { return Process(x), band_ * k_; }

 private:
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0, low_ = 0.0, band_ = 0.0, high_ = 0.0;
};

class OnePole {
 public:
  explicit OnePole(double cutoff = 1000.0) { Set(cutoff); }
  void Set(double cutoff) { a_ = 1.0 - Exp(-kTwoPi * cutoff / kRate); }
  double Low(double x) { return y_ += a_ * (x - y_); }
  double High(double x) { return x - Low(x); }

 private:
  double a_ = 0.0, y_ = 0.0;
};

// A small Schroeder reverb (four damped combs into two allpasses): a stone-room ambience.
class Reverb {
 public:
  Reverb(double feedback, double damping) : feedback_(feedback), damping_(damping) {
    // Delays in samples at 22050 Hz, scaled so that the room is the same size at any rate.
    for (int d : {557, 593, 641, 677})
      combs_.push_back({Buffer(static_cast<size_t>(d * kRate / 22050)), 0, 0.0});
    for (int d : {277, 219}) allpasses_.push_back({Buffer(static_cast<size_t>(d * kRate / 22050)), 0, 0.0});
  }
  double Process(double x) {
    double out = 0.0;
    for (Line& c : combs_) {
      const double y = c.data[c.pos];
      c.state = y * (1.0 - damping_) + c.state * damping_;
      c.data[c.pos] = x + c.state * feedback_;
      c.pos = (c.pos + 1) % c.data.size();
      out += y;
    }
    out *= 0.25;
    for (Line& a : allpasses_) {
      const double y = a.data[a.pos];
      a.data[a.pos] = out + y * 0.5;
      a.pos = (a.pos + 1) % a.data.size();
      out = y - out;
    }
    return out;
  }

 private:
  struct Line {
    Buffer data;
    size_t pos;
    double state;
  };
  double feedback_, damping_;
  std::vector<Line> combs_, allpasses_;
};

// ---------------------------------------------------------------------------------------------------
// Instruments shared by effects and music.

// Adds v at index i; a looping buffer wraps note tails round to its start, so the loop joins cleanly.
void Put(Buffer& out, long i, double v, bool wrap) {
  const long n = static_cast<long>(out.size());
  if (wrap) {
    out[static_cast<size_t>(((i % n) + n) % n)] += v;
  } else if (i >= 0 && i < n) {
    out[static_cast<size_t>(i)] += v;
  }
}

struct Pluck {
  double freq;
  double hold;    // seconds before the string is damped
  double tau;     // natural 1/e decay time in seconds
  double bright;  // 0..1: how hard and close to the bridge it is plucked
  double gain;
};

// Karplus-Strong string with an allpass for fractional tuning (integer delays alone are audibly out of
// tune in the upper octaves) and a pluck-position comb on the excitation for a hollow, lute-like tone.
void AddPluck(Buffer& out, long start, const Pluck& p, Rng& rng, bool wrap) {
  const double period = kRate / p.freq;
  const int delay = static_cast<int>(std::floor(period - 0.6));
  const double frac = period - 0.5 - delay;
  const double c = (1.0 - frac) / (1.0 + frac);
  const double rho = Exp(-1.0 / (p.tau * p.freq));
  const int burst = static_cast<int>(period);

  Buffer excite(static_cast<size_t>(burst));
  OnePole tone(900.0 + 5200.0 * p.bright);
  for (double& e : excite) e = tone.Low(rng.Bipolar());
  const int pick = std::max(1, static_cast<int>(period * (0.28 - 0.16 * p.bright)));
  Buffer shaped(excite);
  for (int i = pick; i < burst; ++i)
    shaped[static_cast<size_t>(i)] -= 0.85 * excite[static_cast<size_t>(i - pick)];

  Buffer line(static_cast<size_t>(delay), 0.0);
  size_t pos = 0;
  double prev = 0.0, ap_x = 0.0, ap_y = 0.0;
  const long hold = Samples(p.hold);
  const long length = hold + Samples(0.4);
  const long attack = 12;  // softens the first sample of the noise burst
  for (long i = 0; i < length; ++i) {
    const double delayed = line[pos];
    const double avg = 0.5 * (delayed + prev);
    prev = delayed;
    const double ap = c * avg + ap_x - c * ap_y;
    ap_x = avg;
    ap_y = ap;
    const double x = i < burst ? shaped[static_cast<size_t>(i)] : 0.0;
    const double y = x + rho * ap;
    line[pos] = y;
    pos = (pos + 1) % line.size();
    double env = i < attack ? static_cast<double>(i) / attack : 1.0;
    if (i > hold) env *= Exp(-static_cast<double>(i - hold) / (0.07 * kRate));
    Put(out, start + i, y * env * p.gain, wrap);
  }
}

// Band-limited buzz for voices and brass: harmonics up to `top` Hz with amplitude r^(k-1) / k.
class HarmonicSource {
 public:
  double Tick(double f0, double rolloff, double top = 8000.0) {
    phase_ += kTwoPi * f0 / kRate;
    if (phase_ >= kTwoPi) phase_ -= kTwoPi;
    const int count = std::max(1, static_cast<int>(top / f0));
    // sin(k x) by the Chebyshev recurrence: two sines per sample instead of one per harmonic.
    const double twice_cos = 2.0 * Cos(phase_);
    double prev = 0.0, cur = Sin(phase_), weight = 1.0, sum = 0.0;
    for (int k = 1; k <= count; ++k) {
      sum += cur * weight / k;
      const double next = twice_cos * cur - prev;
      prev = cur;
      cur = next;
      weight *= rolloff;
    }
    return sum;
  }

 private:
  double phase_ = 0.0;
};

struct Vowel {
  std::array<double, 3> freq;
};

Vowel MixVowel(const Vowel& a, const Vowel& b, double t) {
  Vowel v{};
  for (size_t i = 0; i < 3; ++i) v.freq[i] = Lerp(a.freq[i], b.freq[i], t);
  return v;
}

// Three parallel resonances shape a buzz into a vowel.
class FormantBank {
 public:
  double Process(double x, const Vowel& v, double scale = 1.0) {
    static constexpr std::array<double, 3> kGain = {1.0, 0.55, 0.3};
    static constexpr std::array<double, 3> kBandwidth = {90.0, 110.0, 170.0};
    double out = 0.0;
    for (size_t i = 0; i < 3; ++i) {
      const double f = v.freq[i] * scale;
      filters_[i].Set(f, f / kBandwidth[i]);
      out += kGain[i] * filters_[i].Band(x);
    }
    return out;
  }

 private:
  std::array<Svf, 3> filters_;
};

// ---------------------------------------------------------------------------------------------------
// Buffer utilities.

double Peak(const Buffer& b) {
  double p = 0.0;
  for (double x : b) p = std::max(p, std::abs(x));
  return p;
}

double Rms(const Buffer& b) {
  double s = 0.0;
  for (double x : b) s += x * x;
  return std::sqrt(s / static_cast<double>(b.size()));
}

void Scale(Buffer& b, double g) {
  for (double& x : b) x *= g;
}

void NormalisePeak(Buffer& b, double db) {
  Scale(b, DbToGain(db) / Peak(b));
}

// Raised-cosine fade so that a sound always ends on silence.
void FadeOut(Buffer& b, double seconds) {
  const long n = std::min(static_cast<long>(b.size()), Samples(seconds));
  const long first = static_cast<long>(b.size()) - n;
  for (long i = 0; i < n; ++i) b[static_cast<size_t>(first + i)] *= 0.5 + 0.5 * Cos(kPi * (i + 1) / n);
}

// Memoryless soft knee: transparent below `knee`, bends smoothly into `ceiling` above it.
void SoftLimit(Buffer& b, double knee, double ceiling) {
  for (double& x : b) {
    const double a = std::abs(x);
    if (a > knee) {
      const double range = ceiling - knee;
      x = std::copysign(knee + range * Tanh((a - knee) / range), x);
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// Sound effects.

Buffer ClickSound() {
  Buffer out(static_cast<size_t>(Samples(0.06)));
  Rng rng(0xC11C);
  Svf snap;
  snap.Set(4200.0, 1.4);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A falling woody partial reads as "tock", a fixed one as a beep.
    phase += kTwoPi * (1650.0 + 350.0 * Exp(-t / 0.006)) / kRate;
    const double body = 0.7 * Sin(phase) * Exp(-t / 0.011) + 0.3 * Sin(1.73 * phase + 0.4) * Exp(-t / 0.005) +
                        0.25 * Sin(0.52 * phase) * Exp(-t / 0.02);
    const double noise = 0.8 * snap.Band(rng.Bipolar()) * Exp(-t / 0.0015);
    out[i] = Clamp01(t / 0.0006) * (body + noise);
  }
  FadeOut(out, 0.015);
  NormalisePeak(out, -3.0);
  return out;
}

Buffer ExplodeSound() {
  Buffer out(static_cast<size_t>(Samples(1.2)));
  Rng rng(0xB0B5);
  Svf crack_hp, body_lp, rumble_lp, debris_bp;
  crack_hp.Set(1500.0, 0.7);
  rumble_lp.Set(130.0, 0.9);
  debris_bp.Set(2600.0, 2.5);
  double thump_phase = 0.0, brown = 0.0, debris = 0.0, wobble = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double white = rng.Bipolar();

    // The thump: a sine that drops from a punch to a sub tone, driven a little for weight.
    thump_phase += kTwoPi * (38.0 + 115.0 * Exp(-t / 0.06)) / kRate;
    const double thump = Tanh(2.0 * Sin(thump_phase) * AttackDecay(t, 0.002, 0.26)) / Tanh(2.0);

    const double crack = crack_hp.High(white) * AttackDecay(t, 0.0005, 0.02);

    // The blast itself: noise whose brightness collapses as the fireball expands.
    body_lp.Set(170.0 + 4300.0 * Exp(-t / 0.16), 0.8);
    const double body = body_lp.Low(white) * AttackDecay(t, 0.004, 0.3);

    // Rumble: slowly wobbling brown noise that outlasts everything else.
    brown = 0.996 * brown + 0.06 * rng.Bipolar();
    wobble += 0.002 * (rng.Bipolar() - wobble);
    const double rumble =
        rumble_lp.Low(brown) * Smoothstep(0.0, 0.06, t) * Exp(-t / 0.42) * (0.75 + 6.0 * wobble);

    // Debris: sparse crackles, thinning out.
    if (t > 0.04 && rng.Uniform() < 0.006 * Exp(-t / 0.28)) debris = rng.Range(0.4, 1.0);
    debris *= 0.985;
    const double crackle = debris_bp.Band(white * debris);

    out[i] = 0.9 * thump + 0.45 * crack + 1.0 * body + 1.6 * rumble + 0.8 * crackle;
  }
  SoftLimit(out, 0.5 * Peak(out), Peak(out) * 0.8);
  FadeOut(out, 0.3);
  NormalisePeak(out, -1.5);
  return out;
}

Buffer ZombiePain() {
  Buffer out(static_cast<size_t>(Samples(0.6)));
  Rng rng(0x2033);
  HarmonicSource source;
  FormantBank formants;
  OnePole breath_tone(2500.0);
  const Vowel squeal{{680.0, 1750.0, 2700.0}};  // a strangled "eh"
  const Vowel groan{{460.0, 820.0, 2350.0}};    // sinking into "uh"
  double jitter = 0.0, sub_phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The hit jerks the pitch up into a squeal, then it collapses into a low groan.
    jitter += 0.01 * (rng.Bipolar() - jitter);
    const double rise = 0.75 + 0.25 * Smoothstep(0.0, 0.05, t);
    const double f0 = (100.0 + 340.0 * rise * Exp(-std::max(0.0, t - 0.05) / 0.11)) *
                      (1.0 + 0.6 * jitter + 0.015 * Sin(kTwoPi * 7.0 * t));
    const double groan_amount = Smoothstep(0.05, 0.3, t);
    // A subharmonic flutter gives the throat its rasp once the voice drops.
    sub_phase += kTwoPi * 0.5 * f0 / kRate;
    const double rasp = 1.0 + (0.2 + 0.5 * groan_amount) * Sin(sub_phase);
    const double buzz = source.Tick(f0, 0.985) * rasp;
    const double breath = 0.5 * breath_tone.Low(rng.Bipolar());
    const double voice = formants.Process(buzz + breath, MixVowel(squeal, groan, groan_amount));
    const double env =
        Smoothstep(0.0, 0.012, t) * (1.0 - Smoothstep(0.12, 0.6, t) * 0.97) * (1.0 - Smoothstep(0.5, 0.6, t));
    out[i] = Tanh(2.5 * voice * env);
  }
  FadeOut(out, 0.03);
  NormalisePeak(out, -2.0);
  return out;
}

Buffer Crowd() {
  Buffer out(static_cast<size_t>(Samples(2.0)));
  Rng rng(0xA77);
  const Vowel ah{{780.0, 1220.0, 2600.0}};
  const Vowel aw{{560.0, 880.0, 2500.0}};
  const Vowel oo{{380.0, 720.0, 2400.0}};
  for (int v = 0; v < 14; ++v) {
    const bool high = v % 3 == 0;
    const double base = high ? rng.Range(190.0, 260.0) : rng.Range(98.0, 150.0);
    const double scale = high ? 1.15 : 1.0;
    const double onset = rng.Range(0.0, 0.16);
    const double length = rng.Range(1.45, 1.75);
    const double vib_rate = rng.Range(4.5, 6.5);
    const double vib_depth = rng.Range(0.006, 0.018);
    const double gain = rng.Range(0.6, 1.0) * (high ? 0.7 : 1.0);
    HarmonicSource source;
    FormantBank formants;
    OnePole breath_tone(1800.0);
    for (size_t i = 0; i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kRate - onset;
      if (t < 0.0 || t > length) continue;
      const double u = t / length;
      // "Aww": a small lift, then a long disappointed slide down about half an octave.
      const double contour = 1.1 + 0.06 * Smoothstep(0.0, 0.12, u) - 0.38 * Smoothstep(0.1, 1.0, u);
      const double f0 =
          base * contour * (1.0 + vib_depth * Sin(kTwoPi * vib_rate * t) * Smoothstep(0.1, 0.4, u));
      const Vowel vowel =
          u < 0.45 ? MixVowel(ah, aw, Smoothstep(0.05, 0.45, u)) : MixVowel(aw, oo, Smoothstep(0.45, 1.0, u));
      const double buzz = source.Tick(f0, 0.975) + 0.35 * breath_tone.Low(rng.Bipolar());
      const double env = Smoothstep(0.0, 0.12, u) * (1.0 - Smoothstep(0.55, 1.0, u));
      out[i] += gain * env * formants.Process(buzz, vowel, scale);
    }
  }
  // A sad lute answer under the crowd, falling to the tonic.
  Rng pluck_rng(0x5AD);
  const std::array<std::pair<double, int>, 4> phrase = {{{0.35, 69}, {0.7, 65}, {1.05, 64}, {1.4, 62}}};
  Buffer lute(out.size(), 0.0);
  for (const auto& [when, midi] : phrase) {
    AddPluck(lute, Samples(when), {MidiHz(midi), when < 1.3 ? 0.4 : 0.6, 0.9, 0.35, 1.0}, pluck_rng, false);
  }
  Scale(out, 1.0 / Peak(out));
  Scale(lute, 0.35 / Peak(lute));
  Reverb room(0.72, 0.35);
  for (size_t i = 0; i < out.size(); ++i) {
    const double dry = out[i] + lute[i];
    out[i] = dry + 0.35 * room.Process(dry);
  }
  FadeOut(out, 0.25);
  NormalisePeak(out, -2.0);
  return out;
}

// Brass: a buzz whose brightness follows its loudness, with a lip scoop into each note.
void AddBrass(Buffer& out, double start, double length, double midi, double gain) {
  HarmonicSource source;
  const double freq = MidiHz(midi);
  const long first = Samples(start);
  const long n = Samples(length + 0.12);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = Smoothstep(0.0, 0.025, t) * (1.0 + 0.3 * Exp(-t / 0.05)) *
                       (1.0 - Smoothstep(length - 0.02, length + 0.12, t));
    const double scoop = 1.0 - 0.03 * Exp(-t / 0.03);
    const double vibrato = 1.0 + 0.006 * Sin(kTwoPi * 5.5 * t) * Smoothstep(0.25, 0.6, t);
    const double rolloff = 0.55 + 0.35 * std::min(env, 1.0);
    Put(out, first + i, gain * env * source.Tick(freq * scoop * vibrato, rolloff, 9000.0), false);
  }
}

Buffer NextLevelSound() {
  Buffer out(static_cast<size_t>(Samples(2.0)));
  Rng rng(0xFA2E);
  // Rising D major call, a held fifth, a turn, then the full chord.
  struct Call {
    double start, length;
    int top, lower;
  };
  const std::array<Call, 6> calls = {{{0.0, 0.13, 69, 66},
                                      {0.15, 0.13, 74, 69},
                                      {0.30, 0.13, 78, 74},
                                      {0.45, 0.42, 81, 78},
                                      {0.92, 0.13, 78, 74},
                                      {1.08, 0.82, 81, 78}}};
  for (const Call& c : calls) {
    AddBrass(out, c.start, c.length, c.top, 0.5);
    AddBrass(out, c.start, c.length, c.lower, 0.38);
  }
  AddBrass(out, 0.45, 0.42, 62, 0.4);
  AddBrass(out, 1.08, 0.82, 62, 0.4);
  AddBrass(out, 1.08, 0.82, 57, 0.3);

  // Kettle drums on the big notes and a shimmer of cymbal and bells over the last chord.
  Svf cymbal_hp;
  cymbal_hp.Set(5200.0, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double drum = 0.0;
    for (double hit : {0.45, 1.08}) {
      const double d = t - hit;
      if (d < 0.0) continue;
      drum += Sin(kTwoPi * 73.4 * d * (1.0 + 0.08 * Exp(-d / 0.05))) * AttackDecay(d, 0.003, 0.35) +
              0.5 * Sin(kTwoPi * 110.0 * d) * AttackDecay(d, 0.003, 0.2);
    }
    const double cymbal = cymbal_hp.High(rng.Bipolar()) * AttackDecay(t - 1.08, 0.004, 0.45);
    double bells = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double d = t - 1.12 - 0.06 * k;
      const double f = MidiHz(86 + std::array<int, 3>{0, 4, 7}[static_cast<size_t>(k)]);
      bells += (Sin(kTwoPi * f * d) + 0.3 * Sin(kTwoPi * 2.76 * f * d)) * AttackDecay(d, 0.002, 0.3);
    }
    out[i] += 0.55 * drum + 0.1 * cymbal + 0.07 * bells;
  }
  Reverb hall(0.78, 0.3);
  for (double& x : out) x += 0.3 * hall.Process(x);
  SoftLimit(out, 0.7 * Peak(out), Peak(out));
  FadeOut(out, 0.2);
  NormalisePeak(out, -1.5);
  return out;
}

// The last seconds: a dry wooden tick, bright enough to cut through the music.
Buffer ClockTick() {
  Buffer out(static_cast<size_t>(Samples(0.12)));
  Rng rng(0x71C4);
  Svf wood;
  wood.Set(2400.0, 6.0);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double knock = wood.Band(rng.Bipolar()) * AttackDecay(t, 0.0004, 0.012);
    const double tone = Sin(kTwoPi * 1320.0 * t) * AttackDecay(t, 0.0005, 0.03) +
                        0.5 * Sin(kTwoPi * 2640.0 * t) * AttackDecay(t, 0.0005, 0.012);
    out[i] = 1.4 * knock + 0.6 * tone;
  }
  FadeOut(out, 0.02);
  NormalisePeak(out, -3.0);
  return out;
}

// Out of time: a tower bell tolls twice, its partials out of tune with each other like cast bronze.
Buffer TimeUpSting() {
  Buffer out(static_cast<size_t>(Samples(1.3)));
  constexpr std::array<std::pair<double, double>, 5> kPartials = {
      {{0.5, 0.5}, {1.0, 1.0}, {1.19, 0.55}, {1.56, 0.4}, {2.0, 0.3}}};
  for (double hit : {0.0, 0.42}) {
    for (size_t i = static_cast<size_t>(Samples(hit)); i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kRate - hit;
      double v = 0.0;
      for (const auto& [ratio, amp] : kPartials)
        v += amp * Sin(kTwoPi * 392.0 * ratio * t) * AttackDecay(t, 0.002, 0.5 / ratio);
      out[i] += (hit == 0.0 ? 1.0 : 0.8) * v;
    }
  }
  Reverb hall(0.8, 0.35);
  for (double& x : out) x += 0.25 * hall.Process(x);
  FadeOut(out, 0.2);
  NormalisePeak(out, -2.0);
  return out;
}

// Caught by a walker: a growl under two brass notes that fall a tritone, "got you".
Buffer CaughtSting() {
  Buffer out(static_cast<size_t>(Samples(1.0)));
  AddBrass(out, 0.0, 0.22, 62, 0.5);
  AddBrass(out, 0.26, 0.5, 56, 0.55);
  AddBrass(out, 0.26, 0.5, 44, 0.35);
  Rng rng(0x6A0);
  Svf throat;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    throat.Set(300.0 + 200.0 * Sin(kTwoPi * 23.0 * t), 4.0);
    const double growl = throat.Band(rng.Bipolar()) * (0.6 + 0.4 * Sin(kTwoPi * 31.0 * t)) *
                         Smoothstep(0.0, 0.04, t) * (1.0 - Smoothstep(0.3, 0.55, t));
    out[i] += 0.9 * growl;
  }
  SoftLimit(out, 0.6 * Peak(out), Peak(out));
  FadeOut(out, 0.15);
  NormalisePeak(out, -2.0);
  return out;
}

// Blown up: a whistle sliding down, then a sad "wah-wah" of brass.
Buffer BlastedSting() {
  Buffer out(static_cast<size_t>(Samples(1.1)));
  double phase = 0.0;
  for (size_t i = 0; i < static_cast<size_t>(Samples(0.4)); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * (1900.0 * Exp(-t / 0.35)) / kRate;
    out[i] += 0.35 * Sin(phase) * Smoothstep(0.0, 0.02, t) * (1.0 - Smoothstep(0.33, 0.4, t));
  }
  AddBrass(out, 0.42, 0.22, 55, 0.5);
  AddBrass(out, 0.68, 0.38, 54, 0.5);
  AddBrass(out, 0.68, 0.38, 43, 0.3);
  SoftLimit(out, 0.6 * Peak(out), Peak(out));
  FadeOut(out, 0.12);
  NormalisePeak(out, -2.0);
  return out;
}

// The turret's hit: an electric zap, a falling tone through crackling noise.
Buffer ShotSting() {
  Buffer out(static_cast<size_t>(Samples(0.5)));
  Rng rng(0x2A9);
  Svf crackle;
  crackle.Set(3800.0, 1.2);
  double phase = 0.0, mod = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    mod += kTwoPi * 180.0 / kRate;
    phase += kTwoPi * (220.0 + 1600.0 * Exp(-t / 0.09)) * (1.0 + 0.3 * Sin(mod)) / kRate;
    const double zap = Tanh(3.0 * Sin(phase)) * AttackDecay(t, 0.001, 0.16);
    const double sparks =
        crackle.Band(rng.Bipolar()) * (rng.Uniform() < 0.3 ? 1.0 : 0.2) * AttackDecay(t, 0.001, 0.08);
    out[i] = 0.7 * zap + 0.8 * sparks;
  }
  FadeOut(out, 0.08);
  NormalisePeak(out, -2.0);
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Background music: a dance in 3/4 in D dorian, A B A' C B' A' over a drone, looping every 48 bars
// (one minute): long enough that a level does not hear it come round every half minute.

constexpr double kBeat = 60.0 / 144.0;
constexpr int kBars = 48;
constexpr long kLoopSamples = static_cast<long>(kBars * 3 * kBeat * kRate + 0.5);

struct ScoreNote {
  int midi;
  int eighths;
};

// "D5:2 C#5:1" -> notes; lengths in eighth notes.
std::vector<ScoreNote> ParseBar(std::string_view text) {
  static constexpr std::array<int, 7> kSemitone = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  std::vector<ScoreNote> notes;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    int midi = kSemitone[static_cast<size_t>(text[i++] - 'A')];
    if (text[i] == '#') {
      midi += 1;
      ++i;
    }
    midi += 12 * (text[i++] - '0' + 1);
    ++i;  // ':'
    notes.push_back({midi, text[i++] - '0'});
  }
  return notes;
}

constexpr std::array<std::string_view, kBars> kMelody = {
    // A
    "D5:2 A4:1 C5:1 D5:2", "E5:1 F5:1 E5:2 D5:2", "C5:2 G4:1 A4:1 C5:2", "E5:3 D5:1 C5:2",
    "D5:2 F5:2 E5:1 D5:1", "C5:1 A4:1 F4:2 A4:2", "G4:2 C5:2 B4:1 G4:1", "A4:2 D5:4",
    // B: higher, leaning on the bright dorian sixth
    "F5:2 E5:1 D5:1 C5:2", "B4:2 D5:2 G5:2", "F5:3 E5:1 D5:2", "C5:2 E5:2 A4:2", "A4:1 C5:1 F5:2 E5:1 D5:1",
    "D5:2 B4:1 C5:1 D5:2", "E5:2 C5:1 B4:1 A4:2", "A4:4 C#5:1 E5:1",
    // A': the tune again, ornamented
    "D5:1 E5:1 F5:1 E5:1 D5:2", "A5:2 G5:1 F5:1 E5:2", "C5:1 D5:1 E5:2 G5:2", "E5:2 D5:1 C5:1 B4:1 C5:1",
    "D5:2 F5:1 E5:1 D5:1 C5:1", "A4:2 C5:1 F5:1 E5:1 D5:1", "G4:2 C5:1 D5:1 B4:1 G4:1", "A4:1 C5:1 D5:4",
    // C: low and calm, in the relative major, turning back to D at its end
    "F4:2 A4:2 C5:2", "D5:3 C5:1 A4:2", "G4:2 A4:1 B4:1 C5:2", "A4:4 F4:2", "D5:2 F5:2 E5:1 D5:1",
    "C5:2 A4:2 G4:2", "F4:1 G4:1 A4:2 B4:2", "A4:2 C#5:2 E5:2",
    // B': the high strain again, in running eighths
    "F5:1 G5:1 F5:1 E5:1 D5:1 C5:1", "B4:2 D5:1 E5:1 G5:2", "F5:2 A5:1 G5:1 F5:1 E5:1", "C5:2 E5:1 D5:1 A4:2",
    "A4:1 C5:1 F5:1 G5:1 E5:1 D5:1", "D5:1 C5:1 B4:1 C5:1 D5:2", "E5:1 D5:1 C5:1 B4:1 A4:2",
    "A4:4 C#5:1 E5:1",
    // A' to close, which leads round into A
    "D5:1 E5:1 F5:1 E5:1 D5:2", "A5:2 G5:1 F5:1 E5:2", "C5:1 D5:1 E5:2 G5:2", "E5:2 D5:1 C5:1 B4:1 C5:1",
    "D5:2 F5:1 E5:1 D5:1 C5:1", "A4:2 C5:1 F5:1 E5:1 D5:1", "G4:2 C5:1 D5:1 B4:1 G4:1", "A4:1 C5:1 D5:4"};

// A recorder sustains a counter-line through A'.
constexpr std::array<std::string_view, 8> kRecorder = {"F4:6", "E4:6", "E4:6", "G4:6",
                                                       "F4:6", "A4:6", "G4:6", "F4:6"};

struct Chord {
  int bass, fifth;
  std::array<int, 3> tones;
};
constexpr Chord kDm{50, 45, {57, 62, 65}}, kC{48, 43, {55, 60, 64}}, kF{41, 48, {57, 60, 65}},
    kG{43, 50, {55, 59, 62}}, kAm{45, 52, {57, 60, 64}}, kA{45, 52, {57, 61, 64}}, kBb{46, 41, {58, 62, 65}};
constexpr std::array<Chord, kBars> kChords = {
    kDm, kDm, kC,  kC,  kDm, kF, kC,  kDm, kF,  kG,  kDm, kAm, kF,  kG, kAm, kA,    // A B
    kDm, kDm, kC,  kC,  kDm, kF, kC,  kDm, kF,  kBb, kC,  kF,  kDm, kC, kG,  kA,    // A' C
    kF,  kG,  kDm, kAm, kF,  kG, kAm, kA,  kDm, kDm, kC,  kC,  kDm, kF, kC,  kDm};  // B' A'

enum class Section { kA, kB, kAPrime, kCalm };
Section SectionOf(int bar) {
  switch (bar / 8) {
    case 0:
      return Section::kA;
    case 1:
    case 4:
      return Section::kB;
    case 3:
      return Section::kCalm;
    default:
      return Section::kAPrime;
  }
}

void AddRecorder(Buffer& out, long start, double freq, double length, double gain, Rng& rng) {
  Svf chiff;
  chiff.Set(2.0 * freq, 3.0);
  double phase = 0.0;
  const long n = Samples(length + 0.15);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = Smoothstep(0.0, 0.06, t) * (1.0 - Smoothstep(length - 0.1, length + 0.15, t));
    phase += kTwoPi * freq * (1.0 + 0.004 * Sin(kTwoPi * 5.0 * t) * Smoothstep(0.2, 0.6, t)) / kRate;
    const double tone = Sin(phase) + 0.12 * Sin(2.0 * phase) + 0.05 * Sin(3.0 * phase);
    const double breath = chiff.Band(rng.Bipolar()) * (0.08 + 0.3 * Exp(-t / 0.04));
    Put(out, start + i, gain * env * (tone + breath), true);
  }
}

// Frame drum: low "dum" in the middle of the skin, dry "tek" at the rim, jingles on a tambourine.
void AddDum(Buffer& out, long start, double vel, Rng& rng) {
  OnePole thud(350.0);
  double phase = 0.0;
  for (long i = 0; i < Samples(0.45); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * (64.0 + 50.0 * Exp(-t / 0.025)) / kRate;
    const double v = Sin(phase) * AttackDecay(t, 0.0015, 0.16) +
                     0.6 * thud.Low(rng.Bipolar()) * AttackDecay(t, 0.001, 0.02);
    Put(out, start + i, vel * v, true);
  }
}

void AddTek(Buffer& out, long start, double vel, Rng& rng) {
  Svf rim;
  rim.Set(2100.0, 1.3);
  for (long i = 0; i < Samples(0.15); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = rim.Band(rng.Bipolar()) * AttackDecay(t, 0.0007, 0.022) +
                     0.35 * Sin(kTwoPi * 320.0 * t) * AttackDecay(t, 0.001, 0.035);
    Put(out, start + i, vel * v, true);
  }
}

void AddJingle(Buffer& out, long start, double vel, Rng& rng) {
  Svf metal;
  metal.Set(6500.0, 1.5);
  for (long i = 0; i < Samples(0.22); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = 0.0;
    for (double d : {0.0, 0.011, 0.023}) env += AttackDecay(t - d, 0.0008, 0.014);
    env = 0.6 * env + AttackDecay(t, 0.002, 0.07);
    Put(out, start + i, vel * env * metal.Band(rng.Bipolar()), true);
  }
}

// Runs an effect chain over a loop as if it had been playing forever: the first pass only warms up the
// filters and the reverb, so the second starts with the tail of its own end and the seam is invisible.
Buffer ProcessCircular(const Buffer& in, const std::function<double(double)>& fx) {
  Buffer out(in.size());
  for (size_t pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < in.size(); ++i) {
      const double y = fx(in[i]);
      if (pass == 1) out[i] = y;
    }
  }
  return out;
}

Buffer BackgroundMusic() {
  const size_t n = static_cast<size_t>(kLoopSamples);
  const double loop_seconds = static_cast<double>(kLoopSamples) / kRate;
  const double eighth = kBeat / 2.0;
  auto at = [&](int bar, double eighths) { return Samples((bar * 6 + eighths) * eighth); };

  Buffer lute(n, 0.0), bass(n, 0.0), recorder(n, 0.0), drums(n, 0.0), drone(n, 0.0);
  Rng rng(0x1A7E);

  for (int bar = 0; bar < kBars; ++bar) {
    const Section section = SectionOf(bar);
    // Melody: each note rings until the next is plucked; a little timing and touch keeps it human.
    int pos = 0;
    for (const ScoreNote& note : ParseBar(kMelody[static_cast<size_t>(bar)])) {
      const bool strong = pos == 0 || pos == 2 || pos == 4;
      const double vel = (strong ? 0.95 : 0.75) * rng.Range(0.9, 1.0);
      const long start = at(bar, pos) + static_cast<long>(rng.Range(-40.0, 40.0));
      AddPluck(lute, start, {MidiHz(note.midi), note.eighths * eighth + 0.03, 1.3, 0.35 + 0.4 * vel, vel},
               rng, true);
      pos += note.eighths;
    }

    // Accompaniment: bass on the downbeat, soft chords on beats two and three ("oom-pah-pah").
    const Chord& chord = kChords[static_cast<size_t>(bar)];
    AddPluck(bass, at(bar, 0), {MidiHz(chord.bass), 3 * kBeat, 2.0, 0.3, 1.0}, rng, true);
    if (section == Section::kB) {
      AddPluck(bass, at(bar, 4), {MidiHz(chord.fifth), kBeat, 1.5, 0.25, 0.6}, rng, true);
    }
    const bool sparse = section == Section::kA && bar < 4;
    for (int beat = 1; beat < 3 && !sparse; ++beat) {
      for (size_t k = 0; k < 3; ++k) {
        const long strum = at(bar, 2 * beat) + static_cast<long>(k) * Samples(0.012);
        AddPluck(bass, strum, {MidiHz(chord.tones[k]), 0.6 * kBeat, 0.8, 0.2, 0.22}, rng, true);
      }
    }

    if (section == Section::kAPrime) {
      const ScoreNote line = ParseBar(kRecorder[static_cast<size_t>(bar % 8)])[0];
      AddRecorder(recorder, at(bar, 0), MidiHz(line.midi), 3 * kBeat - 0.05, 1.0, rng);
    }

    // Percussion, growing from section to section; the last bar of each half fills into the next.
    auto hum = [&] { return static_cast<long>(rng.Range(-30.0, 30.0)); };
    AddDum(drums, at(bar, 0) + hum(), bar % 2 == 0 ? 1.0 : 0.85, rng);
    switch (section) {
      case Section::kA:
        AddTek(drums, at(bar, 4) + hum(), 0.5, rng);
        if (bar >= 4) AddTek(drums, at(bar, 2) + hum(), 0.4, rng);
        break;
      case Section::kCalm:
        AddTek(drums, at(bar, 4) + hum(), 0.35, rng);
        AddJingle(drums, at(bar, 2) + hum(), 0.12, rng);
        break;
      case Section::kB:
        AddTek(drums, at(bar, 2) + hum(), 0.55, rng);
        AddTek(drums, at(bar, 4) + hum(), 0.5, rng);
        AddJingle(drums, at(bar, 2) + hum(), 0.25, rng);
        AddJingle(drums, at(bar, 4) + hum(), 0.2, rng);
        AddJingle(drums, at(bar, 5) + hum(), 0.14, rng);
        break;
      case Section::kAPrime:
        AddDum(drums, at(bar, 3) + hum(), 0.45, rng);
        AddTek(drums, at(bar, 2) + hum(), 0.5, rng);
        AddTek(drums, at(bar, 4) + hum(), 0.55, rng);
        AddTek(drums, at(bar, 5) + hum(), 0.3, rng);
        AddJingle(drums, at(bar, 0) + hum(), 0.22, rng);
        break;
    }
    if (bar % 8 == 7) {
      for (int k = 0; k < 3; ++k) AddTek(drums, at(bar, 3.5 + k * 0.5) + hum(), 0.3 + 0.1 * k, rng);
    }
  }

  // Drone on D and A, a hurdy-gurdy-like buzz that breathes slowly. Its frequencies are rounded to a
  // whole number of cycles per loop and its phase computed from the sample index, so it wraps exactly.
  auto cycles = [&](double hz) { return static_cast<long>(std::lround(hz * loop_seconds)); };
  const std::array<std::pair<long, double>, 4> voices = {{{cycles(MidiHz(38)), 1.0},
                                                          {cycles(MidiHz(38)) + 4, 0.6},
                                                          {cycles(MidiHz(45)), 0.7},
                                                          {cycles(MidiHz(50)), 0.3}}};
  const long swell = 8;  // slow breaths per loop
  for (size_t i = 0; i < n; ++i) {
    const long index = static_cast<long>(i);
    double v = 0.0;
    for (const auto& [c, amp] : voices) {
      for (long h = 1; h <= 10; ++h) {
        const long turns = (c * h * index) % kLoopSamples;
        v += amp * Sin(kTwoPi * static_cast<double>(turns) / kLoopSamples) / (h * (1.0 + 0.25 * h));
      }
    }
    const double breathe =
        0.85 + 0.15 * Sin(kTwoPi * static_cast<double>((swell * index) % kLoopSamples) / kLoopSamples);
    drone[i] = v * breathe;
  }

  Buffer mix(n);
  const double lute_gain = 1.0 / Peak(lute), bass_gain = 0.55 / Peak(bass), drum_gain = 0.5 / Peak(drums),
               drone_gain = 0.15 / Peak(drone), recorder_gain = 0.12 / Peak(recorder);
  for (size_t i = 0; i < n; ++i) {
    mix[i] = lute_gain * lute[i] + bass_gain * bass[i] + drum_gain * drums[i] + drone_gain * drone[i] +
             recorder_gain * recorder[i];
  }

  // Lute body resonance, a gentle top cut, the room, and a high-pass that keeps DC out of the loop.
  Svf body;
  body.Set(220.0, 1.2);
  OnePole top(6500.0), dc(25.0);
  Reverb room(0.8, 0.4);
  Buffer out = ProcessCircular(mix, [&](double x) {
    const double warm = x + 0.25 * body.Band(x);
    const double dry = top.Low(warm);
    return dc.High(dry + 0.28 * room.Process(dry));
  });

  // Its peaks kept well below the mixer's ceiling, with room for what the lossy coder adds to
  // them: the music alone never sets off the limiter, which is there for the blasts over it.
  Scale(out, DbToGain(-17.0) / Rms(out));
  SoftLimit(out, DbToGain(-5.0), DbToGain(-2.5));
  Scale(out, DbToGain(-17.0) / Rms(out));
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Output.

bool WriteWav(const std::filesystem::path& path, const Buffer& samples) {
  std::string bytes;
  auto put16 = [&](uint32_t v) {
    bytes.push_back(static_cast<char>(v & 0xff));
    bytes.push_back(static_cast<char>((v >> 8) & 0xff));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
  bytes += "RIFF";
  put32(36 + data_size);
  bytes += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  bytes += "data";
  put32(data_size);
  for (double x : samples) {
    const long q = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
    put16(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))));
  }
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// Sounds longer than this are written as Ogg Vorbis, a tenth of their size as PCM, which the browser
// version's first download needs; the game decodes a short one whole as it loads it and streams a
// long one (the music), so no sound waits on its decoder. Clicks and ticks stay plain PCM: for a
// few milliseconds of sound the coder's headers would be bigger than the samples.
constexpr size_t kOggFrom = kRate / 4;
// Vorbis quality (-0.1 to 1): at 0 this material keeps its timbre in mono at 44100 Hz, and a
// minute of music comes to a third of a megabyte.
constexpr float kOggQuality = 0.0f;
constexpr int kOggSerial = 0x67726176;  // any fixed number: a random one would change every file

bool WriteOgg(const std::filesystem::path& path, const Buffer& samples) {
  std::ofstream file(path, std::ios::binary);
  auto put = [&](const ogg_page& page) {
    file.write(reinterpret_cast<const char*>(page.header), page.header_len);
    file.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, kRate, kOggQuality) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "gravok sfxgen");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, kOggSerial);
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  // The headers end a page of their own, so that audio starts on a fresh one (the format asks it).
  while (ogg_stream_flush(&stream, &page) != 0) put(page);

  // The samples as the WAV writer would quantise them, so both formats start from the same PCM.
  constexpr size_t kChunk = 1024;
  for (size_t at = 0;;) {
    const size_t n = std::min(kChunk, samples.size() - at);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        const long q = std::lround(std::clamp(samples[at + i], -1.0, 1.0) * 32767.0);
        buffer[0][i] = static_cast<float>(q) / 32768.0f;
      }
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0: the end of the stream
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) put(page);
      }
    }
    if (n == 0) break;
    at += n;
  }
  while (ogg_stream_flush(&stream, &page) != 0) put(page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  struct Sound {
    const char* name;
    Buffer (*make)();
  };
  // The file name is the sound's name and the extension its length gives (kOggFrom).
  const std::array<Sound, 11> sounds = {{{"clickSound", ClickSound},
                                         {"explodeSound", ExplodeSound},
                                         {"zombiePain", ZombiePain},
                                         {"crowd", Crowd},
                                         {"nextLevSound", NextLevelSound},
                                         {"clockTick", ClockTick},
                                         {"timeUpSting", TimeUpSting},
                                         {"caughtSting", CaughtSting},
                                         {"blastedSting", BlastedSting},
                                         {"shotSting", ShotSting},
                                         {"bgSound", BackgroundMusic}}};
  for (const Sound& sound : sounds) {
    const Buffer samples = sound.make();
    const bool ogg = samples.size() > kOggFrom;
    const std::string name = std::string(sound.name) + (ogg ? ".ogg" : ".wav");
    if (!(ogg ? WriteOgg(dir / name, samples) : WriteWav(dir / name, samples))) {
      std::fprintf(stderr, "sfxgen: cannot write %s\n", (dir / name).c_str());
      return 1;
    }
    std::printf("%-18s %6.3f s  peak %6.2f dBFS  rms %6.2f dBFS\n", name.c_str(),
                static_cast<double>(samples.size()) / kRate, 20.0 * std::log10(Peak(samples)),
                20.0 * std::log10(Rms(samples)));
  }
  return 0;
}
