/*
 * Adds, subtracts, negates and compares absolute and delta times without letting a sum wrap. The
 * plain functions check their operands and end the process through `reject` if one is invalid;
 * those in _NE test first, then call the plain one or answer with a not-a-time value or
 * `kNotComparable`. Sums and differences go through `Wide`, which fixes the sign of the
 * nanoseconds and clamps what does not fit. `deliver` then stores the value.
 */
#include <tuple>

#include "base/bugcheck.h"
#include "base/text.h"
#include "base/time.h"

using namespace orv;

namespace {

constexpr Module kModule{"co_time"};
constexpr int kNotComparable = -2;

/// Ends the process with `condition`, a format in which each "%1$s" is the name of the operand.
[[noreturn, gnu::cold]] void reject(const char* condition, const char* operand, int line) {
  orv_tString132 text;
  format_text(text, condition, operand);
  kModule.assertion_failed(text, line);
}

void require_valid(const orv_tTime* time, const char* operand, int line = __builtin_LINE()) {
  if (!is_valid(*time)) reject("%1$s->tv_nsec >= 0 && %1$s->tv_nsec < 1000000000", operand, line);
}

// With zero seconds any nanoseconds pass, of either sign and size; `Wide` carries whole seconds
// out of them.
void require_valid(const orv_tDeltaTime* delta, const char* operand, int line = __builtin_LINE()) {
  if (is_valid(*delta) || delta->tv_sec == 0) return;

  reject(delta->tv_sec > 0 ? "(%1$s->tv_sec > 0) ? (%1$s->tv_nsec >= 0 && %1$s->tv_nsec < 1000000000) : TRUE"
                           : "(%1$s->tv_sec < 0) ? (%1$s->tv_nsec <= 0 && %1$s->tv_nsec > -1000000000) : TRUE",
         operand, line);
}

/// A time of either kind, in fields that no sum or difference of two overflows.
class Wide {
 public:
  template <class Time>
  explicit Wide(const Time& time) : Wide(time.tv_sec, time.tv_nsec) {}

  Wide operator+(const Wide& other) const { return {seconds_ + other.seconds_, nanos_ + other.nanos_}; }
  Wide operator-(const Wide& other) const { return {seconds_ - other.seconds_, nanos_ - other.nanos_}; }

  // An absolute time has no negative nanoseconds, so one second is borrowed: 5 s less 300'000'000
  // ns is held as 5 and -300'000'000 and leaves as 4 and 700'000'000.
  orv_tTime as_absolute() const { return narrowed(nanos_ < 0 ? -1 : 0, orv_cAtMin, orv_cAtMax); }

  // The two fields of a delta must not differ in sign: 2 s and -250'000'000 ns become 1 s and
  // 750'000'000 ns. With zero seconds either sign of the nanoseconds may stand.
  orv_tDeltaTime as_delta() const {
    int carry = 0;
    if (seconds_ > 0 && nanos_ < 0) carry = -1;
    if (seconds_ < 0 && nanos_ > 0) carry = 1;
    return narrowed(carry, orv_cDtMin, orv_cDtMax);
  }

 private:
  // Division truncates towards zero, so the remainder keeps the sign of `nanos`: -1'700'000'000
  // gives -1 s and -700'000'000 ns. One carry in `narrowed` is then enough.
  Wide(__int128 seconds, orv_tInt64 nanos)
      : seconds_(seconds + nanos / kNanosPerSecond), nanos_(nanos % kNanosPerSecond) {}

  /// Moves `carry` seconds from the nanoseconds to the seconds.
  template <class Time>
  Time narrowed(int carry, const Time& lowest, const Time& highest) const {
    // The carry comes before the range check, so a sum one second above INT64_MAX still fits if
    // its nanoseconds are negative.
    const __int128 seconds = seconds_ + carry;
    if (seconds < INT64_MIN) return lowest;
    if (seconds > INT64_MAX) return highest;
    return {static_cast<orv_tInt64>(seconds), nanos_ - carry * kNanosPerSecond};
  }

  __int128 seconds_;
  orv_tInt64 nanos_;  ///< Less than a second, of either sign.
};

orv_tDeltaTime negated(const orv_tDeltaTime& delta) {
  // INT64_MIN has no positive counterpart, and negating it would overflow.
  if (delta.tv_sec == INT64_MIN || delta.tv_nsec == INT64_MIN) return orv_cDtMax;
  return {-delta.tv_sec, -delta.tv_nsec};
}

template <class Time>
int compare(const Time& a, const Time& b) {
  // Orders by seconds and looks at the nanoseconds only when those are equal. This suits negative
  // deltas too, as neither field is then positive: {-1, -500'000'000} comes before {-1, 0}.
  if (a == b) return 0;
  return std::tie(a.tv_sec, a.tv_nsec) < std::tie(b.tv_sec, b.tv_nsec) ? -1 : 1;
}

/// Stores `value` in `result`, or in the first operand `t` when there is no `result`.
template <class Time>
Time* deliver(Time* result, const Time* t, const Time& value) {
  // The store goes through a pointer to const, so without a `result` the first operand must be a
  // writable record.
  if (result == nullptr) result = const_cast<Time*>(t);
  *result = value;
  return result;
}

}  // namespace

orv_tTime* time_Aadd(orv_tTime* result, const orv_tTime* t, const orv_tDeltaTime* a) {
  require_valid(t, "t");
  require_valid(a, "a");
  return deliver(result, t, (Wide(*t) + Wide(*a)).as_absolute());
}

orv_tTime* time_Asub(orv_tTime* result, const orv_tTime* t, const orv_tDeltaTime* s) {
  require_valid(t, "t");
  require_valid(s, "s");
  return deliver(result, t, (Wide(*t) - Wide(*s)).as_absolute());
}

orv_tDeltaTime* time_Adiff(orv_tDeltaTime* r, const orv_tTime* t, const orv_tTime* s) {
  // The operands are of another type than the result, so there is no first operand to fall back
  // on.
  kModule.require(r != nullptr, "r != NULL");
  require_valid(t, "t");
  require_valid(s, "s");
  *r = (Wide(*t) - Wide(*s)).as_delta();
  return r;
}

orv_tDeltaTime* time_Dadd(orv_tDeltaTime* result, const orv_tDeltaTime* t, const orv_tDeltaTime* a) {
  require_valid(t, "t");
  require_valid(a, "a");
  return deliver(result, t, (Wide(*t) + Wide(*a)).as_delta());
}

orv_tDeltaTime* time_Dsub(orv_tDeltaTime* result, const orv_tDeltaTime* t, const orv_tDeltaTime* s) {
  require_valid(t, "t");
  require_valid(s, "s");
  return deliver(result, t, (Wide(*t) - Wide(*s)).as_delta());
}

orv_tDeltaTime* time_Dabs(orv_tDeltaTime* result, const orv_tDeltaTime* t) {
  require_valid(t, "t");
  // Both fields are tested because a delta of less than a second has its sign only in the
  // nanoseconds: {0, -500'000'000}.
  return deliver(result, t, t->tv_sec < 0 || t->tv_nsec < 0 ? negated(*t) : *t);
}

orv_tDeltaTime* time_Dneg(orv_tDeltaTime* result, const orv_tDeltaTime* t) {
  require_valid(t, "t");
  return deliver(result, t, negated(*t));
}

int time_Acomp(const orv_tTime* t1, const orv_tTime* t2) {
  // A null second operand stands for `orv_cNTime`; the swap must come before the check, which
  // dereferences it.
  if (t2 == nullptr) t2 = &orv_cNTime;
  require_valid(t1, "t1");
  require_valid(t2, "t2");
  return compare(*t1, *t2);
}

int time_Dcomp(const orv_tDeltaTime* t1, const orv_tDeltaTime* t2) {
  if (t2 == nullptr) t2 = &orv_cNDeltaTime;
  require_valid(t1, "t1");
  require_valid(t2, "t2");
  return compare(*t1, *t2);
}

int time_IsNull(const orv_tTime* t1) {
  require_valid(t1, "t1");
  return *t1 == orv_cNTime;
}

orv_tTime* time_Aadd_NE(orv_tTime* result, const orv_tTime* t, const orv_tDeltaTime* a) {
  return is_valid(*t) && is_valid(*a) ? time_Aadd(result, t, a) : deliver(result, t, orv_cNotATime);
}

orv_tTime* time_Asub_NE(orv_tTime* result, const orv_tTime* t, const orv_tDeltaTime* s) {
  return is_valid(*t) && is_valid(*s) ? time_Asub(result, t, s) : deliver(result, t, orv_cNotATime);
}

orv_tDeltaTime* time_Adiff_NE(orv_tDeltaTime* r, const orv_tTime* t, const orv_tTime* s) {
  if (r == nullptr) return nullptr;
  if (is_valid(*t) && is_valid(*s)) return time_Adiff(r, t, s);

  *r = orv_cNotADeltaTime;
  return r;
}

orv_tDeltaTime* time_Dadd_NE(orv_tDeltaTime* result, const orv_tDeltaTime* t, const orv_tDeltaTime* a) {
  return is_valid(*t) && is_valid(*a) ? time_Dadd(result, t, a) : deliver(result, t, orv_cNotADeltaTime);
}

orv_tDeltaTime* time_Dsub_NE(orv_tDeltaTime* result, const orv_tDeltaTime* t, const orv_tDeltaTime* s) {
  return is_valid(*t) && is_valid(*s) ? time_Dsub(result, t, s) : deliver(result, t, orv_cNotADeltaTime);
}

orv_tDeltaTime* time_Dabs_NE(orv_tDeltaTime* result, const orv_tDeltaTime* t) {
  return is_valid(*t) ? time_Dabs(result, t) : deliver(result, t, orv_cNotADeltaTime);
}

orv_tDeltaTime* time_Dneg_NE(orv_tDeltaTime* result, const orv_tDeltaTime* t) {
  return is_valid(*t) ? time_Dneg(result, t) : deliver(result, t, orv_cNotADeltaTime);
}

int time_Acomp_NE(const orv_tTime* t1, const orv_tTime* t2) {
  return is_valid(*t1) && (t2 == nullptr || is_valid(*t2)) ? time_Acomp(t1, t2) : kNotComparable;
}

int time_Dcomp_NE(const orv_tDeltaTime* t1, const orv_tDeltaTime* t2) {
  return is_valid(*t1) && (t2 == nullptr || is_valid(*t2)) ? time_Dcomp(t1, t2) : kNotComparable;
}
