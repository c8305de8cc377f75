// The effects that move the pictures: shrink and grow, ripple, blur, twist, falling chips and
// zoom.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/tp_random.h"
#include "graphics/surface_access.h"
#include "wipes/wipe_kinds.h"

namespace mira {

namespace {

// Rounding to nearest (halves to even) of a value that may lie beyond 32 bits.
int64_t Round(double v) { return int64_t(std::clamp(std::nearbyint(v), -4.0e18, 4.0e18)); }

// An angle in 1/256 of a turn, brought into one turn.
int Turn(int64_t angle) { return int(((angle % 256) + 256) % 256); }

}  // namespace

// ---- shrink and grow -----------------------------------------------------------------------

namespace {

// The picture about the centre, zoomed and faded by `amount` of 255 and turned by p0 * turn
// (1/256 of a full turn; the other way on Reverse).
void DrawTurned(TCustomWipe& wipe, TCustomDIBX* picture, double amount, double turn) {
  TCustomDIBX& target = *wipe.Target;
  const int32_t w = target.Width(), h = target.Height();
  const int a = int(Round(amount * 255));
  const int64_t angle = Round(double(wipe.Params[0]) * turn);
  target.DrawRotate(w / 2, h / 2, a, a, picture, Rect(0, 0, w, h), w / 2, h / 2,
                    Turn(wipe.Reverse ? -angle : angle), false, false, false, a);
}

}  // namespace

// The old picture shrinks, turns by p0 and fades out over the new one.
void TWipeSmall::DrawStep() {
  CopyFrom(To);
  DrawTurned(*this, From, Q(), T());
}

// The new picture grows, turning into place, over the old one.
void TWipeBig::DrawStep() {
  CopyFrom(From);
  DrawTurned(*this, To, T(), Q());
}

// ---- ripple --------------------------------------------------------------------------------

// One quarter of the picture is worked out; the others mirror it. Pixel (x, y) lies dx
// columns right of the centre line (x >= W div 2) or left of it, counted outwards from 0, and
// its distance and direction are those of its centre, (dx + 0.5, dy + 0.5) from the middle.
TWipeRipple::TWipeRipple(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to) : TCustomWipe(target, from, to) {
  qw_ = W() - W() / 2;
  qh_ = H() - H() / 2;
  const size_t n = size_t(qw_) * size_t(qh_);
  radius_.resize(n);
  cos_.resize(n);
  sin_.resize(n);
  for (int32_t dy = 0; dy < qh_; ++dy)
    for (int32_t dx = 0; dx < qw_; ++dx) {
      const double x = dx + 0.5, y = dy + 0.5, r = std::hypot(x, y);
      const size_t i = size_t(dy) * size_t(qw_) + size_t(dx);
      radius_[i] = int32_t(std::nearbyint(r));
      cos_[i] = int32_t(std::nearbyint(x / r * 65536));
      sin_[i] = int32_t(std::nearbyint(y / r * 65536));
    }
  BuildWave();
}

void TWipeRipple::SetParam(int32_t index, int32_t value) {
  TCustomWipe::SetParam(index, value);
  if (index == 0) BuildWave();
}

// Four teeth of a sawtooth rising to the amplitude p0. A picture under 12 x 12 has no room for
// them (the wave would have no entries): the table stays empty.
void TWipeRipple::BuildWave() {
  const int32_t length = 2 * std::min(W() / 2, H() / 2) / 3;
  const int64_t tooth = length / 4;
  wave_.clear();
  if (tooth < 1) return;
  for (int64_t i = 0; i < length; ++i) wave_.push_back(int32_t((i % tooth) * Params[0] / tooth));
}

void TWipeRipple::DrawStep() {
  if (wave_.empty()) {  // too small a picture for a wave: straight to the new picture
    CopyFrom(To);
    return;
  }
  const int64_t length = int64_t(wave_.size());
  const int32_t hw = W() / 2, hh = H() / 2;
  const int64_t front = Scaled(Round(std::hypot(double(hh), double(hw))) + length);
  const TRect& a = Area();
  detail::LockedRows d(Target), f(From), t(To);
  if (!d || !f || !t) return;
  for (int32_t y = a.Top; y < a.Bottom; ++y) {
    const bool down = y >= hh;
    const int32_t dy = down ? y - hh : hh - 1 - y;
    uint32_t* out = d.Px32(0, y);
    const uint32_t *from = f.Px32(0, y), *to = t.Px32(0, y);
    // Along a row of the quarter the radius never falls, so the row splits into To (inside the
    // wave, idx < 0), the wave (0 <= idx <= L - 1) and From (beyond the front).
    const int32_t* radius = radius_.data() + size_t(dy) * size_t(qw_);
    // The first dx whose radius reaches v: estimated from the circle, then put right by the
    // table (a search through the table would miss the cache at every probe).
    auto first_reaching = [&](int64_t v) {
      const double h = double(v) - 0.5, k = dy + 0.5;
      int64_t x = h * h > k * k ? int64_t(std::ceil(std::sqrt(h * h - k * k) - 0.5)) : 0;
      x = std::clamp<int64_t>(x, 0, qw_);
      while (x > 0 && radius[x - 1] >= v) --x;
      while (x < qw_ && radius[x] < v) ++x;
      return int32_t(x);
    };
    const int32_t wave_from = first_reaching(front - length + 1), wave_to = first_reaching(front + 1);
    auto span = [&](int32_t x0, int32_t x1) { return std::pair{std::clamp(x0, a.Left, a.Right), std::clamp(x1, a.Left, a.Right)}; };
    auto copy = [&](const uint32_t* src, int32_t x0, int32_t x1) {
      const auto [l, r] = span(x0, x1);
      if (r > l) std::copy(src + l, src + r, out + l);
    };
    // To, sampled farther out (or in) along the pixel's own direction; the sample's quarter
    // position is truncated from 16.16. A sample off the picture leaves To's own pixel.
    auto wave = [&](int32_t x0, int32_t x1, bool right) {
      const auto [l, r] = span(x0, x1);
      for (int32_t x = l; x < r; ++x) {
        const int32_t dx = right ? x - hw : hw - 1 - x;
        const size_t i = size_t(dy) * size_t(qw_) + size_t(dx);
        const int64_t rr = radius_[i] + wave_[size_t(radius_[i] + (length - 1) - front)];
        out[x] = to[x];
        if (rr < 0) continue;
        const int64_t sdx = (rr * cos_[i]) >> 16, sdy = (rr * sin_[i]) >> 16;
        const int64_t sx = right ? hw + sdx : hw - 1 - sdx, sy = down ? hh + sdy : hh - 1 - sdy;
        if (sx >= 0 && sx < W() && sy >= 0 && sy < H()) out[x] = t.Px32(int32_t(sx), int32_t(sy))[0];
      }
    };
    // Right of the centre line x = hw + dx; left of it x = hw - 1 - dx.
    copy(to, hw, hw + wave_from);
    wave(hw + wave_from, hw + wave_to, true);
    copy(from, hw + wave_to, W());
    copy(to, hw - wave_from, hw);
    wave(hw - wave_to, hw - wave_from, false);
    copy(from, 0, hw - wave_to);
  }
}

// ---- blur ----------------------------------------------------------------------------------

namespace {

// Box blur of the given radius, across and then down; the edge pixels repeat beyond the edge and
// each channel's sum is divided by the box width, rounding down.
void BoxBlur(TCustomDIBX& source, TDIBX& out, int32_t radius) {
  const int32_t w = source.Width(), h = source.Height();
  out.SetSize(w, h, 32);
  out.Assign(&source);
  if (radius < 1 || w < 1 || h < 1) return;
  const int64_t box = 2 * int64_t(radius) + 1;
  std::vector<uint32_t> line(size_t(std::max(w, h)));
  auto pass = [&](int32_t count, int32_t length, auto at) {
    for (int32_t k = 0; k < count; ++k) {
      for (int32_t i = 0; i < length; ++i) line[size_t(i)] = *at(k, i);
      int64_t sum[3] = {};
      auto add = [&](int32_t i, int64_t sign) {
        const uint32_t p = line[size_t(std::clamp(i, 0, length - 1))];
        sum[0] += sign * (p & 255), sum[1] += sign * (p >> 8 & 255), sum[2] += sign * (p >> 16 & 255);
      };
      for (int32_t i = -radius; i <= radius; ++i) add(i, 1);
      for (int32_t i = 0; i < length; ++i) {
        *at(k, i) = uint32_t(sum[0] / box) | uint32_t(sum[1] / box) << 8 | uint32_t(sum[2] / box) << 16;
        add(i + radius + 1, 1);
        add(i - radius, -1);
      }
    }
  };
  detail::LockedRows rows(&out);
  pass(h, w, [&](int32_t y, int32_t x) { return rows.Px32(x, y); });
  pass(w, h, [&](int32_t x, int32_t y) { return rows.Px32(x, y); });
}

}  // namespace

void TWipeBlurWhite::DrawStep() {
  // The blurred pictures are made at the first step: by then the screens have drawn what the
  // flip is to show.
  if (!blurred_) {
    const int32_t radius = std::min(W(), H()) / 20;
    BoxBlur(*From, blurred_from_, radius);
    BoxBlur(*To, blurred_to_, radius);
    blurred_ = true;
  }
  const int64_t u = Scaled(639);
  const TRect all = Rect(0, 0, W(), H());
  auto tint = [&](int64_t level) {
    if (Darkens()) Target->FillRectSub(Area(), Grey(int32_t(level)));
    else Target->FillRectAdd(Area(), Grey(int32_t(level)));
  };
  if (u < 256) {
    CopyFrom(From);
    Target->DrawAlpha(0, 0, &blurred_from_, all, false, false, false, int(u));
  } else if (u < 320) {
    CopyFrom(&blurred_from_);
    tint((u - 256) * 4);
  } else if (u < 384) {
    CopyFrom(&blurred_to_);
    tint((383 - u) * 4);
  } else {
    CopyFrom(To);
    Target->DrawAlpha(0, 0, &blurred_to_, all, false, false, false, int(639 - u));
  }
}

// ---- twist ---------------------------------------------------------------------------------

namespace {

// Nearest-below sampling of n source pixels over `length` places: place i shows source
// i * n / length, worked out by steps without a division per place.
struct TStretchWalk {
  int64_t q, rem, whole, part, length;
  TStretchWalk(int64_t first, int64_t n, int64_t length_)
      : q(first * n / length_), rem(first * n % length_), whole(n / length_), part(n % length_), length(length_) {}
  int64_t Next() {
    const int64_t at = q;
    q += whole;
    rem += part;
    if (rem >= length) ++q, rem -= length;
    return at;
  }
};

// The turn of line i of n at time t: the line's width factor cos(theta), or where theta is
// outside [0, pi) which picture it shows (-1 From, 1 To).
struct TTwistLine {
  int show;        // -1 From, 1 To, 0 turned
  int64_t extent;  // signed width of the turned line: > 0 From, < 0 To
};

TTwistLine TwistLine(double t, int64_t i, int64_t n, int64_t size) {
  const double theta = 1.5 * std::numbers::pi * t - double(i) / double(n) * std::numbers::pi / 2;
  // A line not yet turning still shows From (it never shows what Target held before).
  if (theta < 0) return {-1, 0};
  if (theta >= std::numbers::pi) return {1, 0};
  return {0, Round(std::cos(theta) * double(size))};
}

}  // namespace

// Each row turns about the vertical axis, the top first (Reverse: the bottom first): its
// picture narrows to nothing, centred on black (an odd leftover column goes to the right), and
// comes back as To's row.
void TWipeTwistH::DrawStep() {
  const double t = T();
  const int64_t w = W();
  const TRect& a = Area();
  detail::LockedRows d(Target), f(From), to(To);
  if (!d || !f || !to) return;
  for (int32_t y = a.Top; y < a.Bottom; ++y) {
    const TTwistLine line = TwistLine(t, Reverse ? H() - 1 - y : y, H(), w);
    uint32_t* out = d.Px32(0, y);
    const uint32_t* in = (line.show < 0 || line.extent > 0 ? f : to).Px32(0, y);
    if (line.show != 0) {
      std::copy(in + a.Left, in + a.Right, out + a.Left);
      continue;
    }
    std::fill(out + a.Left, out + a.Right, 0u);
    const int64_t len = std::abs(line.extent), start = (w - len) / 2;
    const int64_t l = std::max<int64_t>(a.Left, start), r = std::min<int64_t>(a.Right, start + len);
    if (r <= l) continue;
    TStretchWalk walk(l - start, w, len);
    for (int64_t x = l; x < r; ++x) out[x] = in[walk.Next()];
  }
}

// The same per column, turning about the horizontal axis, the left column first; worked row by
// row with each column's walk kept between rows.
void TWipeTwistV::DrawStep() {
  const double t = T();
  const int64_t h = H();
  const TRect& a = Area();
  detail::LockedRows d(Target), f(From), to(To);
  if (!d || !f || !to) return;
  struct TColumn {
    TTwistLine line;
    int64_t start, len;
    TStretchWalk walk;
  };
  std::vector<TColumn> columns;
  columns.reserve(size_t(a.Width()));
  for (int32_t x = a.Left; x < a.Right; ++x) {
    const TTwistLine line = TwistLine(t, Reverse ? W() - 1 - x : x, W(), h);
    const int64_t len = std::max<int64_t>(std::abs(line.extent), 1), start = (h - std::abs(line.extent)) / 2;
    columns.push_back({line, start, len, TStretchWalk(std::clamp<int64_t>(a.Top - start, 0, len), h, len)});
  }
  // Columns that show a picture whole lie in runs, and so do the turned ones (the angle falls
  // steadily across the picture): the runs are copied (turned ones cleared to black) row by row,
  // then each turned column is drawn down its rows, a stride the processor's prefetch follows.
  std::vector<std::pair<int32_t, int32_t>> runs;  // [first, last) columns of one kind
  for (int32_t x = a.Left; x < a.Right;) {
    int32_t end = x + 1;
    const int show = columns[size_t(x - a.Left)].line.show;
    while (end < a.Right && columns[size_t(end - a.Left)].line.show == show) ++end;
    runs.push_back({x, end});
    x = end;
  }
  for (int32_t y = a.Top; y < a.Bottom; ++y) {
    uint32_t* out = d.Px32(0, y);
    for (auto [x0, x1] : runs) {
      const int show = columns[size_t(x0 - a.Left)].line.show;
      if (show == 0) {
        std::fill(out + x0, out + x1, 0u);
      } else {
        const uint32_t* in = (show < 0 ? f : to).Px32(0, y);
        std::copy(in + x0, in + x1, out + x0);
      }
    }
  }
  const ptrdiff_t pitch = Target->Pitch(), source_pitch = From->Pitch();
  for (int32_t x = a.Left; x < a.Right; ++x) {
    TColumn& c = columns[size_t(x - a.Left)];
    if (c.line.show != 0 || c.line.extent == 0) continue;
    const int64_t y0 = std::max<int64_t>(a.Top, c.start), y1 = std::min<int64_t>(a.Bottom, c.start + c.len);
    const uint8_t* in = reinterpret_cast<const uint8_t*>((c.line.extent > 0 ? f : to).Px32(x, 0));
    uint8_t* out = reinterpret_cast<uint8_t*>(d.Px32(x, 0));
    for (int64_t y = y0; y < y1; ++y)
      *reinterpret_cast<uint32_t*>(out + y * pitch) =
          *reinterpret_cast<const uint32_t*>(in + c.walk.Next() * source_pitch);
  }
}

// ---- falling chips -------------------------------------------------------------------------

void TWipeCrack::SetParam(int32_t index, int32_t value) {
  // Tiles of at least 16 pixels (and, where they are cut, no larger than the picture); start
  // steps never negative.
  if (index == 0) value = std::max(value, 16);
  if (index == 1) value = std::max(value, 0);
  TCustomWipe::SetParam(index, value);
  prepared_ = false;
}

// The tiles get their start in a shuffled order and a sideways speed. The shuffle comes from the
// program's generator with a fixed seed, so a flip looks the same on every run (screenshots of
// a game compare equal).
void TWipeCrack::Prepare() {
  const int32_t s = std::clamp(Params[0], 16, std::max({W(), H(), 16}));
  const int64_t step = std::max(Params[1], 0);
  const int32_t columns = (W() + s - 1) / s, rows = (H() + s - 1) / s;
  const int32_t n = columns * rows;
  TTpRandom random(12341, 0x43484950);
  random.Reset(n);
  tiles_.clear();
  tiles_.reserve(size_t(n));
  for (int32_t j = 0; j < n; ++j) {
    const int32_t k = random.NextUnique();
    // Random(200) - 100 from the generator's high bits (its low bits repeat quickly).
    const int32_t speed = int32_t((uint64_t(random.Next()) * 200) >> 32) - 100;
    tiles_.push_back({(k % columns) * s, (k / columns) * s, j * step, speed});
  }
  // The first step at which a tile has fallen through the bottom from the top row.
  fall_ = 0;
  while ((5 * fall_ * fall_ - 1500 * fall_) / 1000 < H()) ++fall_;
  total_ = std::max<int64_t>((n > 0 ? (n - 1) * step : 0) + fall_, 1);
  prepared_ = true;
}

void TWipeCrack::DrawStep() {
  if (!prepared_) Prepare();
  const int64_t b = Scaled(total_);
  const int32_t s = std::clamp(Params[0], 16, std::max({W(), H(), 16}));
  CopyFrom(To);
  auto draw = [&](const TWipeCrackDraw& tile, int64_t x, int64_t y) {
    const TRect home = Rect(tile.x, tile.y, std::min(tile.x + s, W()), std::min(tile.y + s, H()));
    x = std::clamp<int64_t>(x, -int64_t(W()), W());
    Target->Draw(int32_t(x), int32_t(y), From, home, false, false, false);
  };
  for (const TWipeCrackDraw& tile : tiles_)
    if (tile.start > b) draw(tile, tile.x, tile.y);
  // Moving tiles, the last started first, so that the earlier ones fall in front.
  for (auto it = tiles_.rbegin(); it != tiles_.rend(); ++it) {
    if (it->start > b) continue;
    const int64_t a = b - it->start;
    if (a >= fall_) continue;  // every tile has left the picture by then
    const int64_t y = it->y + (5 * a * a - 1500 * a) / 1000;
    if (y >= H()) continue;  // fallen out of the picture
    draw(*it, it->x + a * it->speed / 100, y);
  }
}

// ---- zoom ----------------------------------------------------------------------------------

// The view closes in on point (p0, p1) of From, then opens out of the same point of To.
void TWipeZoomin::DrawStep() {
  const double p = 2 * T();
  const bool first = p < 1;
  TCustomDIBX* source = first ? From : To;
  const double c = first ? 1 - p : p - 1, k = first ? p : 2 - p;
  const int64_t w = std::max<int64_t>(1, Round(W() * c)), h = std::max<int64_t>(1, Round(H() * c));
  const int64_t left = std::clamp<int64_t>(Round((double(Params[0]) - W() / 2) * k) + W() / 2 - w / 2, 0, W() - w);
  const int64_t top = std::clamp<int64_t>(Round((double(Params[1]) - H() / 2) * k) + H() / 2 - h / 2, 0, H() - h);
  Target->StretchDraw(Rect(0, 0, W(), H()), source,
                      Rect(int32_t(left), int32_t(top), int32_t(left + w), int32_t(top + h)), false, false, false, 255);
}

}  // namespace mira
