/*
 * Paints a jungle waterfall onto the canvas from back to front, each step covering or tinting what
 * earlier steps left. Rock, water, mist and light are computed pixel by pixel from noise and
 * mostly blended in with an alpha, while leaves, vines and flowers are drawn by QPainter on a
 * transparent layer that is then composited. paintLandscape at the end fixes the order, and that
 * order is what makes one thing stand in front of another. Positions are absolute pixels with y
 * growing downwards, laid out for a picture of about 800 by 600, so they do not scale with the
 * canvas.
 */
#include "noise.h"
#include "scene.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace paint {
namespace {

constexpr double kPi = std::numbers::pi;
inline double sq(double v) { return v * v; }

// Where the canopy lets the light in, just above the lip of the fall.
constexpr double kGlowX = 425, kGlowY = 20;
// The cliff notch, wet rock, pool reflection, foam, mist and the gaps in leaves and vines all
// follow kFallX. The pool ellipse, the side falls and the rocks use literal positions and must be
// moved by hand.
constexpr double kFallX = 425, kLipY = 96, kPoolY = 338;

// A Gaussian that is 1 at the glow centre and drops to about 0.37 at 250 pixels sideways or 210
// pixels down. It weights the light on backdrop, cliff and leaves alike, so they brighten towards
// the same spot.
double glowAt(double x, double y) { return std::exp(-(sq((x - kGlowX) / 250.0) + sq((y - kGlowY) / 210.0))); }

void paintBackdrop(Canvas &c)
{
    const Rgb deep{0.015, 0.05, 0.04}, mid{0.06, 0.15, 0.10}, lit{0.62, 0.76, 0.62};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Two noise scales are mixed: broad patches 38 pixels wide choose between the dark
            // greens, and the 8-pixel one adds leaf-sized mottling, also to the glow.
            const double f = fbm(x / 38.0, y / 38.0, 5, 11);
            const double leaves = fbm(x / 8.0, y / 8.0, 3, 12);
            Rgb col = lerp(deep, mid, smoothstep(0.3, 0.75, f) * 0.8 + 0.2 * leaves);
            col = lerp(col, lit, glowAt(x, y) * 0.6 * (0.55 + 0.45 * leaves));
            c.at(x, y) = col;
        }
}

// Returns the row where the rock begins in column x. As y grows downwards, the 22 added around
// kFallX lowers the edge there.
double cliffTop(double x)
{
    // A notch where the river comes over.
    return 70 + 34 * fbm(x / 60.0, 3.1, 4, 21) + 22 * std::exp(-sq((x - kFallX) / 70.0));
}

void paintCliff(Canvas &c)
{
    const Rgb dark{0.13, 0.10, 0.08}, brown{0.44, 0.34, 0.24}, grey{0.40, 0.39, 0.36}, moss{0.13, 0.24, 0.09};
    const Rgb haze{0.55, 0.68, 0.60};
    for (int y = 40; y < 400; ++y)
        for (int x = 180; x < 690; ++x) {
            const double top = cliffTop(x);
            const double left = 235 + 40 * fbm(y / 45.0, 1.7, 4, 22);
            const double right = 630 - 40 * fbm(y / 45.0, 5.3, 4, 23);
            // Coverage is the product of three ramps, so any one of them at 0 removes the pixel.
            // The top edge turns solid within 2.5 rows, the sides over 40 columns.
            double a = smoothstep(top - 1, top + 1.5, y) * smoothstep(left - 30, left + 10, x) *
                       (1 - smoothstep(right - 10, right + 30, x));
            if (a <= 0)
                continue;
            const double f = fbm(x / 26.0, y / 11.0, 5, 24);
            // Sawtooth that repeats about every 41 rows, bent by noise so the ledges are not
            // level. Adding the whole number 10 leaves the fraction alone and keeps the argument
            // away from negative values, for which fmod would return a negative result.
            const double ledge = std::fmod(y / 41.0 + 2.6 * fbm(x / 110.0, y / 55.0, 4, 25) + 10, 1.0);
            // Going down one ledge, the shade climbs from 0.5 to 1, reaches 1.35 at the very end
            // and then drops back to 0.5. That jump reads as a lit edge with a shadow beneath it.
            double shade = 0.5 + 0.5 * smoothstep(0.0, 0.3, ledge) + 0.35 * smoothstep(0.9, 1.0, ledge);
            // Blocky columns and the odd vertical crack.
            shade *= 0.75 + 0.5 * fbm(x / 34.0, y / 160.0, 3, 28);
            // Cracks follow the contour where the noise crosses 0.5: there the factor is 0.45, and
            // it is back to 1 once the noise is 0.035 away. The taller vertical scale stretches
            // them upright.
            shade *= 1 - 0.55 * (1 - smoothstep(0.0, 0.035, std::abs(fbm(x / 20.0, y / 90.0, 3, 29) - 0.5)));
            Rgb col = lerp(dark, lerp(brown, grey, fbm(x / 50.0, y / 50.0, 3, 26)), f) * shade;
            col = lerp(col, moss, 0.75 * smoothstep(0.52, 0.68, fbm(x / 28.0, y / 22.0, 4, 27)));
            // Spray keeps the rock beside the fall dark and wet.
            const double wet = std::exp(-sq((x - kFallX) / 120.0));
            // At the fall's centre the rock keeps 70 percent of its colour and gains a little
            // blue-green; 120 pixels away the effect is down to about a third.
            col = col * (1 - 0.3 * wet) + Rgb{0.0, 0.02, 0.03} * wet;
            // Light from the left, and the rock fades into the shade at the sides.
            col = col * (0.75 + 0.35 * (1 - (x - left) / std::max(1.0, right - left)));
            col = lerp(col, haze, 0.22 * glowAt(x, y));
            c.blend(x, y, col, a);
        }
}

// One sheet of water. The widths w0 and w1 are half-widths in pixels at top and bottom, and sway
// is how far the centre line swings sideways. The seed also shifts the phase of that swing. Bottom
// must differ from top, because their difference is a divisor.
struct Fall {
    double x, top, bottom, w0, w1, sway;
    std::uint32_t seed;
    double strength;
    double gaps; // how much the sheet breaks into strands towards the bottom
};

void paintFall(Canvas &c, const Fall &f)
{
    const Rgb shadow{0.45, 0.56, 0.62}, white{0.96, 0.98, 1.0};
    // Starts 16 rows early to make room for the river ahead of the lip; t is clamped to 0 there,
    // so width and sway hold their starting values.
    for (int y = static_cast<int>(f.top) - 16; y <= static_cast<int>(f.bottom); ++y) {
        const double t = clamp01((y - f.top) / (f.bottom - f.top));
        const double cx = f.x + f.sway * std::sin(t * 2.6 + f.seed);
        const double hw = mix(f.w0, f.w1, t) * (1 + 0.1 * (fbm(y / 26.0, f.seed, 3, f.seed) - 0.5));
        for (int x = static_cast<int>(cx - hw - 6); x <= static_cast<int>(cx + hw + 6); ++x) {
            // Position across the sheet: 0 on the centre line, -1 and 1 at the nominal edges.
            // Noise added to its absolute value below frays the outline.
            const double u = (x - cx) / hw;
            // The lip is a rounded ledge: the water leaves it lower at the sides.
            const double lip = f.top + 0.12 * hw * u * u;
            // The 16 must match the divisor of k further down. Beyond k = 1 the squared fade would
            // start to rise again instead of staying at nothing.
            if (y < lip - 16)
                continue;
            const double ragged = std::abs(u) + 0.35 * (fbm(x / 5.0, y / 30.0, 3, f.seed + 1) - 0.5);
            double edge = 1 - smoothstep(0.7, 1.0, ragged);
            if (edge <= 0)
                continue;
            const double streak = fbm(x / 2.6, y / 60.0 - f.seed, 4, f.seed + 2);
            const double fine = valueNoise(x / 1.2, y / 10.0, f.seed + 3);
            double density = clamp01(0.58 + 1.1 * (streak - 0.5) + 0.35 * (fine - 0.5));
            // Smooth glassy sheet at the lip, breaking up as it falls.
            density = mix(density, 0.95, 0.7 * (1 - smoothstep(0.0, 0.14, t)));
            const double strands = smoothstep(0.3, 0.55, fbm(x / 11.0, y / 260.0, 3, f.seed + 4));
            // Thins the water between strands, increasingly from a tenth to seven tenths of the
            // way down. At the centre |u| + 0.3 is below 0.35, so the core stays whole; from |u| =
            // 0.7 outwards the full effect applies, and gaps = 0.7 leaves 30 percent of the
            // density.
            density *= 1 - f.gaps * smoothstep(0.1, 0.7, t) * (1 - strands) * smoothstep(0.35, 1.0, std::abs(u) + 0.3);
            // Light comes from the left: brightness is 1.0 at u = -1 and 0.68 at u = 1.
            double lum = 0.84 + 0.16 * (-u);
            Rgb col = lerp(shadow, white, density) * lum;
            // Even where density is 0, 35 percent of the opacity remains, so gaps show as thin,
            // shadowed water rather than bare rock.
            double alpha = edge * (0.35 + 0.65 * density) * f.strength;
            if (y < lip) {
                // The river just before the lip, seen from slightly below.
                const double k = (lip - y) / 16.0;
                col = lerp(Rgb{0.80, 0.90, 0.88}, Rgb{0.55, 0.70, 0.66}, k);
                alpha = edge * (1 - k) * (1 - k) * 0.8 * f.strength;
            } else if (y < lip + 5) {
                // Whitens the first five rows below the lip, fading downwards, to mark the line
                // where the water tips over.
                col = lerp(col, white, 0.3 * (1 - (y - lip) / 5.0));
            }
            c.blend(x, y, col, alpha);
        }
    }
}

void paintPool(Canvas &c)
{
    const Rgb deep{0.04, 0.12, 0.13}, teal{0.12, 0.27, 0.27};
    for (int y = 320; y < 430; ++y)
        for (int x = 200; x < 680; ++x) {
            const double edgeNoise = 0.12 * (fbm(x / 30.0, y / 30.0, 3, 41) - 0.5);
            // Distance from the pool's centre in units of its 225 by 48 pixel half-axes, so the
            // shore lies near 1. The noise added here makes it irregular.
            const double d = std::sqrt(sq((x - 432) / 225.0) + sq((y - 368) / 48.0)) + edgeNoise;
            const double a = 1 - smoothstep(0.93, 1.0, d);
            // Rows above kPoolY - 12 would get alpha 0 from the ramp in the final blend, so
            // skipping them loses nothing.
            if (a <= 0 || y < kPoolY - 12)
                continue;
            const double ripple = valueNoise(x / 24.0, y / 2.6, 42);
            Rgb col = lerp(deep, teal, 0.5 * ripple + 0.3 * (1 - d));
            // Reflection of the fall, strongest under it and gone 70 rows below kPoolY. The clamp
            // stops the few rows above kPoolY from exceeding full strength.
            const double refl = std::exp(-sq((x - kFallX) / 80.0)) * clamp01(1 - (y - kPoolY) / 70.0);
            col = col + Rgb{0.55, 0.6, 0.6} * (refl * (0.3 + 0.5 * ripple));
            // Glints of the canopy light on the ripples.
            col = col + Rgb{0.5, 0.6, 0.55} * (0.16 * smoothstep(0.72, 0.92, ripple) * (1 - d));
            // Foam where the fall lands.
            const double foam = fbm(x / 9.0, y / 5.0, 4, 43) * std::exp(-sq((x - kFallX) / 85.0)) *
                                std::exp(-sq((y - kPoolY - 8) / 22.0));
            // Thresholding the foam noise turns a smooth falloff into separate patches: below 0.18
            // there is none, above 0.45 it is fully white.
            col = lerp(col, Rgb{0.93, 0.96, 0.97}, smoothstep(0.18, 0.45, foam));
            c.blend(x, y, col, a * smoothstep(kPoolY - 12, kPoolY - 2, y));
        }
}

// Blends a soft elliptical cloud. The radii are where the weight falls to about 0.37, not where
// the mist ends.
void paintMist(Canvas &c, double cx, double cy, double rx, double ry, double strength, std::uint32_t seed)
{
    const Rgb mist{0.86, 0.92, 0.93};
    // Three radii out the weight is e to the -9, about 0.0001, so the box can stop there without a
    // visible edge. The limits are also cut to the canvas to avoid useless work.
    for (int y = std::max(0, static_cast<int>(cy - 3 * ry)); y < std::min(c.height(), static_cast<int>(cy + 3 * ry)); ++y)
        for (int x = std::max(0, static_cast<int>(cx - 3 * rx)); x < std::min(c.width(), static_cast<int>(cx + 3 * rx)); ++x) {
            const double w = std::exp(-(sq((x - cx) / rx) + sq((y - cy) / ry)));
            const double m = fbm(x / 55.0, y / 30.0 - 0.02 * x, 5, seed);
            c.blend(x, y, mist, strength * w * smoothstep(0.25, 0.8, m));
        }
}

// The river leaving the pool towards the lower right.
double streamCentre(double x) { return 392 + (x - 470) * 0.22 + 9 * std::sin(x / 47.0); }
// Widens the stream as it nears the viewer: 30 pixels at x = 470 and about 66 at x = 800.
double streamHalfWidth(double x) { return 30 + (x - 470) * 0.11; }

void paintStream(Canvas &c)
{
    const Rgb blue{0.20, 0.32, 0.35}, grey{0.50, 0.60, 0.63}, white{0.95, 0.97, 0.98};
    const double steps[] = {548, 640, 728};
    for (int x = 440; x < c.width(); ++x) {
        const double cy = streamCentre(x), hw = streamHalfWidth(x);
        for (int y = static_cast<int>(cy - hw - 8); y <= static_cast<int>(cy + hw + 8); ++y) {
            // Position across the stream, with -1 and 1 at its nominal banks. The flow noise is
            // sampled in v rather than y, so the streaks bend and widen with the stream.
            const double v = (y - cy) / hw;
            const double ragged = std::abs(v) + 0.3 * (fbm(x / 12.0, y / 12.0, 3, 51) - 0.5);
            // The second ramp fades the stream in between x = 440 and 480, so it grows out of the
            // pool without a hard start.
            double a = (1 - smoothstep(0.8, 1.0, ragged)) * smoothstep(440, 480, x);
            if (a <= 0)
                continue;
            // Foam streaks run with the flow.
            const double flow = fbm(x / 48.0 - 0.3 * v, v * 5.0, 5, 52);
            const double chop = fbm(x / 7.0, y / 3.0, 3, 54);
            double white_ = smoothstep(0.42, 0.68, 0.75 * flow + 0.25 * chop);
            // The v * v term bows each line, putting its ends 14 pixels further downstream than
            // its middle, and s also feeds the noise so the three lines differ. Taking the maximum
            // keeps existing foam instead of adding to it.
            for (double s : steps) {
                // A ragged line of broken water where the bed steps down.
                const double drop = std::exp(-sq((x - s - 14 * v * v - 18 * (fbm(y / 9.0, s, 3, 55) - 0.5)) / 16.0));
                white_ = std::max(white_, drop * (0.25 + 0.6 * fbm(x / 5.0, y / 2.5, 3, 53)));
            }
            Rgb col = lerp(lerp(blue, grey, flow), white, clamp01(white_));
            col = col * (0.8 + 0.2 * (1 - std::abs(v)));
            c.blend(x, y, col, a);
        }
    }
}

// An ellipse with a noisy outline, used for every boulder. Separate offsets from seed drive
// cracks, grain, colour and moss, so those patterns do not line up with each other. A foam of 0
// skips the white water.
struct Rock {
    double cx, cy, rx, ry;
    std::uint32_t seed;
    double light;  // how much of the canopy light reaches it
    double wet;    // sheen from the spray
    double foam;   // white water breaking on its upstream side
};

double rockRadius(const Rock &r, double angle)
{
    // Noise on a circle, so the outline closes without a seam.
    const double nx = 1.4 * std::cos(angle) + r.seed, ny = 1.4 * std::sin(angle);
    // Scales the nominal radius: noise of 0.5 leaves the ellipse as it is, 0 shrinks it to 0.775
    // and 1 swells it to 1.225.
    return 1 + 0.45 * (fbm(nx, ny, 5, r.seed, 0.6) - 0.5);
}

// Returns the surface height in pixels and writes to tOut, which must not be null, the distance
// from the centre relative to the outline: below 1 is inside. Heights exist outside the outline
// too, which lets paintRock measure slopes right at the rim.
double rockHeight(const Rock &r, double x, double y, double *tOut)
{
    const double dx = (x - r.cx) / r.rx, dy = (y - r.cy) / r.ry;
    const double t = std::sqrt(dx * dx + dy * dy) / rockRadius(r, std::atan2(dy, dx));
    *tOut = t;
    // Half-sphere profile. Past the outline 1 - t * t is negative, and the max keeps the square
    // root from producing NaN.
    const double dome = std::sqrt(std::max(0.0, 1 - t * t));
    // Ridged noise gives cracks and facets rather than a smooth pebble.
    const double ridge = 1 - std::abs(2 * fbm(x / 22.0, y / 16.0, 4, r.seed + 4) - 1);
    return dome * r.ry * 0.9 + 10 * ridge * ridge + 7 * fbm(x / 12.0, y / 12.0, 4, r.seed + 5) +
           2.5 * fbm(x / 3.5, y / 3.5, 2, r.seed + 6);
}

// Works in passes over one box: shadow, then the lit stone, then optional foam. Shading treats
// rockHeight as a relief and derives a surface normal from its slope at each pixel.
void paintRock(Canvas &c, const Rock &r)
{
    const Rgb brown{0.40, 0.30, 0.21}, grey{0.42, 0.40, 0.37}, dark{0.16, 0.12, 0.09}, moss{0.20, 0.32, 0.11};
    // The squares add up to about 1.0, so this is already a unit vector and the dot product below
    // needs no scaling.
    const double lx = -0.55, ly = -0.62, lz = 0.56; // light from the upper left
    // The box reaches 1.5 radii to hold the bulges of the uneven outline and is clipped to the
    // canvas.
    const int x0 = std::max(0, static_cast<int>(r.cx - 1.5 * r.rx)), x1 = std::min(c.width() - 1, static_cast<int>(r.cx + 1.5 * r.rx));
    const int y0 = std::max(0, static_cast<int>(r.cy - 1.5 * r.ry)), y1 = std::min(c.height() - 1, static_cast<int>(r.cy + 1.5 * r.ry));
    // Contact shadow first, so the rock sits on what is behind it.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double d = std::sqrt(sq((x - r.cx - 6) / (r.rx * 1.12)) + sq((y - r.cy - 8) / (r.ry * 1.05)));
            c.blend(x, y, Rgb{0.01, 0.02, 0.02}, 0.55 * (1 - smoothstep(0.75, 1.05, d)));
        }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double t = 0;
            // Only t is wanted from this call; it gives the coverage before the costlier slope
            // samples are taken.
            rockHeight(r, x, y, &t);
            // Turns the relative distance into roughly pixels, so the rim is softened over about
            // one pixel whatever the rock's size. With a smaller radius of 40, the stone is solid
            // once t is below about 0.97.
            const double a = clamp01((1 - t) * std::min(r.rx, r.ry) * 0.9);
            if (a <= 0)
                continue;
            double tt = 0;
            // Slopes come from neighbours two pixels apart, hence the division by 2 below. The tt
            // values are discarded.
            const double hx = rockHeight(r, x + 1, y, &tt) - rockHeight(r, x - 1, y, &tt);
            const double hy = rockHeight(r, x, y + 1, &tt) - rockHeight(r, x, y - 1, &tt);
            // For a height map the normal is (-slope x, -slope y, 1), which is then scaled to
            // length 1.
            double nx = -hx / 2, ny = -hy / 2, nz = 1;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len, ny /= len, nz /= len;
            const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
            // Specular for a viewer straight in front.
            const double rz = 2 * diffuse * nz - lz;
            // The high power keeps the highlight small: a reflection of 1 gives full sheen, while
            // 0.9 gives only about 0.08.
            const double sheen = std::pow(std::max(0.0, rz), 24) * r.wet;
            const double f = fbm(x / 9.0, y / 9.0, 4, r.seed + 7);
            Rgb col = lerp(dark, lerp(brown, grey, fbm(x / 30.0, y / 30.0, 3, r.seed + 8)), 0.35 + 0.65 * f);
            // Moss on the tops, where the surface faces up.
            const double up = smoothstep(0.1, 0.5, -ny) * smoothstep(0.45, 0.65, fbm(x / 16.0, y / 16.0, 4, r.seed + 9));
            col = lerp(col, moss, 0.8 * up);
            // Darkens the lower part of the rock, reaching half brightness at the bottom of the
            // nominal ellipse.
            const double lowShade = 1 - 0.5 * smoothstep(0.2, 1.0, (y - r.cy) / r.ry);
            // The 0.18 is ambient light, so faces turned away from the light do not go black.
            // Sheen is added afterwards and therefore escapes the low shading, but both scale with
            // the light reaching the rock.
            col = col * ((0.18 + 1.05 * diffuse) * lowShade * r.light) + Rgb{0.9, 0.95, 0.95} * (sheen * r.light);
            c.blend(x, y, col, a);
        }
    if (r.foam <= 0)
        return;
    // White water piling up against the upstream (left) side.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double dx = (x - r.cx) / r.rx, dy = (y - r.cy) / r.ry;
            const double t = std::sqrt(dx * dx + dy * dy) / rockRadius(r, std::atan2(dy, dx));
            // A band centred just outside the outline, at t = 1.05. The ramp's edges are given in
            // falling order so that it is 1 at dx = -0.6 and 0 at dx = 0.3; smoothstep has to
            // accept reversed edges for this.
            const double ring = std::exp(-sq((t - 1.05) / 0.12)) * smoothstep(0.3, -0.6, dx);
            const double n = fbm(x / 4.0, y / 4.0, 3, r.seed + 10);
            c.blend(x, y, Rgb{0.95, 0.97, 0.98}, r.foam * ring * smoothstep(0.3, 0.6, n));
        }
}

// --- Foliage, drawn with QPainter ------------------------------------------

QColor shade(double r, double g, double b, double k = 1.0, int alpha = 255)
{
    // Rounds to the nearest step and clamps, because k can exceed 1 for well-lit leaves and QColor
    // takes only 0 to 255.
    auto ch = [k](double v) { return std::clamp(static_cast<int>(v * k * 255.0 + 0.5), 0, 255); };
    return QColor(ch(r), ch(g), ch(b), alpha);
}

// Draws the leaf along the local x axis from base and lets the painter's transform turn it. Angle
// 0 points right and 90 points down; bend moves the tip sideways. The pen set for the midrib is
// undone by restore, so callers keep theirs.
void drawLeaf(QPainter &p, QPointF base, double angleDeg, double len, double width, double bend, const QColor &col)
{
    p.save();
    p.translate(base);
    p.rotate(angleDeg);
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(len * 0.25, -width, len * 0.7, -width * 0.75 + bend, len, bend);
    path.cubicTo(len * 0.7, width * 0.75 + bend, len * 0.25, width, 0, 0);
    QLinearGradient g(0, -width, 0, width);
    g.setColorAt(0, col.lighter(135));
    g.setColorAt(0.48, col);
    g.setColorAt(1, col.darker(165));
    p.fillPath(path, g);
    // Short leaves get no midrib, since it would be lost at that size.
    if (len > 18) {
        QColor rib = col.lighter(150);
        rib.setAlpha(col.alpha() / 2);
        p.setPen(QPen(rib, std::max(0.6, width * 0.07), Qt::SolidLine, Qt::RoundCap));
        QPainterPath midrib;
        midrib.moveTo(0, 0);
        midrib.quadTo(len * 0.5, bend * 0.6, len * 0.92, bend);
        p.drawPath(midrib);
    }
    p.restore();
}

// A palm or fern frond: a drooping stem with leaflets on both sides.
void drawFrond(QPainter &p, Rng &rng, QPointF base, double angleDeg, double len, double droop, const QColor &col)
{
    const double a = angleDeg * kPi / 180;
    const QPointF dir(std::cos(a), std::sin(a));
    const QPointF ctrl = base + dir * (len * 0.55);
    const QPointF tip = base + dir * len + QPointF(0, droop);
    // The same quadratic curve as the quadTo below, evaluated by hand so leaflets can be placed on
    // it. Changing the stem's control points means keeping both in step.
    auto at = [&](double t) { return base * sq(1 - t) + ctrl * (2 * t * (1 - t)) + tip * (t * t); };
    QPainterPath stem;
    stem.moveTo(base);
    stem.quadTo(ctrl, tip);
    p.setPen(QPen(col.darker(130), std::max(0.8, len * 0.012), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stem);
    const int n = static_cast<int>(len / 5.5);
    for (int i = 1; i <= n; ++i) {
        // Dividing by n + 1 keeps t strictly between 0 and 1. With a length of 110 there are 20
        // pairs, from t = 1/21 to 20/21; a frond shorter than 5.5 has none.
        const double t = static_cast<double>(i) / (n + 1);
        const QPointF pt = at(t), next = at(std::min(1.0, t + 0.02));
        const double stemAngle = std::atan2(next.y() - pt.y(), next.x() - pt.x()) * 180 / kPi;
        // Leaflets are longest about 41 percent along the stem and shrink to the extra 3 pixels
        // near the tip. Because t stays below 1 the sine stays positive, which the fractional
        // power requires.
        const double leafLen = len * 0.32 * std::pow(std::sin(kPi * (0.15 + 0.85 * t)), 0.8) + 3;
        for (int side : {-1, 1}) {
            const double ang = stemAngle + side * (48 + rng.range(-8, 8));
            // The factor runs from 90 to 120; in Qt, lighter() with a value under 100 darkens, so
            // leaflets vary both ways.
            QColor c = col.lighter(90 + static_cast<int>(rng.range(0, 30)));
            c.setAlpha(col.alpha());
            drawLeaf(p, pt, ang, leafLen, leafLen * 0.13, side * leafLen * 0.12 + leafLen * 0.1, c);
        }
    }
}

// Keeps bright leaves out of the corner where the caption goes.
bool inCaptionZone(QPointF pt) { return pt.x() > 540 && pt.y() > 505; }

// Scatters leaves along the top and sides. Depth runs from 0 for far to 1 for near and raises
// size, brightness and opacity together. Count is the number of attempts: a position rejected
// below is skipped, not replaced.
void paintFoliage(Canvas &c, std::uint64_t seed, int count, double depth, bool top, bool sides)
{
    // All choices draw from this one sequence, so adding, removing or reordering a draw rearranges
    // every later leaf in the call.
    Rng rng(seed);
    QImage layer = c.layer();
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double minLen = mix(12, 30, depth), maxLen = mix(28, 80, depth);
    for (int i = 0; i < count; ++i) {
        QPointF pt;
        double angle = 0;
        // With both flags set, about 35 percent go to the top. With only top set all do, and
        // without top all go to the sides.
        const bool atTop = top && (!sides || rng.uniform() < 0.35);
        if (atTop) {
            // The power crowds leaves towards the upper edge: a draw of 0.5 lands at y = 23, not
            // at 40.
            pt = QPointF(rng.range(-20, 820), 100 * std::pow(rng.uniform(), 1.6) - 10);
            // Hanging from the canopy, thinner above the fall.
            if (std::abs(pt.x() - kFallX) < 110 && pt.y() > 30 + 40 * rng.uniform())
                continue;
            angle = 90 + rng.range(-55, 55);
        } else {
            const bool left = rng.uniform() < 0.55;
            const double reach = left ? 250 : mix(190, 150, depth);
            // Crowds leaves towards the picture's edge in the same way: on the left, half of them
            // fall within about 95 of the 250 pixels.
            const double d = reach * std::pow(rng.uniform(), 1.4);
            pt = QPointF(left ? d - 10 : 810 - d, rng.range(-10, 610));
            angle = (left ? 0 : 180) + rng.range(-80, 80);
            // Leave the stream's way out open.
            if (!left && pt.y() > 360 - 60 * depth && pt.y() < 520 && d > 150 - 90 * depth)
                continue;
        }
        const double len = rng.range(minLen, maxLen);
        // Deeper leaves are darker and bluer; nearer ones catch the light.
        const double lit = 0.55 + 0.45 * rng.uniform() + 0.35 * glowAt(pt.x(), pt.y());
        double k = mix(0.45, 1.0, depth) * lit;
        if (inCaptionZone(pt))
            k *= 0.55;
        const double hue = rng.uniform();
        // One random number moves all three channels together, so colours run between a dark
        // bluish green and a brighter yellowish one without straying outside that range.
        QColor col = shade(mix(0.05, 0.20, hue) * mix(0.7, 1.0, depth), mix(0.17, 0.36, hue), mix(0.12, 0.10, hue), k,
                           static_cast<int>(mix(200, 250, depth)));
        // Only near foliage grows fronds. At lower depth the test stops before drawing a random
        // number.
        if (depth > 0.6 && rng.uniform() < 0.35) {
            drawFrond(p, rng, pt, angle, len * 2.2, len * rng.range(0.2, 0.6), col);
        } else {
            drawLeaf(p, pt, angle, len, len * rng.range(0.22, 0.38), len * rng.range(-0.15, 0.15), col);
        }
    }
    // The painter has to finish with the layer before composite reads its pixels.
    p.end();
    c.composite(layer);
}

// Thin hanging vines and roots over the cliff.
void paintVines(Canvas &c, std::uint64_t seed)
{
    Rng rng(seed);
    QImage layer = c.layer();
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 26; ++i) {
        double x = rng.range(200, 660);
        // Vines that start within 70 pixels of the fall are pushed 80 further out on their own
        // side, so x = 400 becomes 320 and the water stays clear.
        if (std::abs(x - kFallX) < 70)
            x += (x < kFallX ? -80 : 80);
        const double len = rng.range(60, 240);
        QPainterPath vine;
        vine.moveTo(x, rng.range(40, 90));
        vine.cubicTo(x + rng.range(-20, 20), 120, x + rng.range(-25, 25), 120 + len * 0.6, x + rng.range(-15, 15), 90 + len);
        p.setPen(QPen(shade(0.06, 0.13, 0.06, 1.0, 220), rng.range(0.8, 1.8)));
        p.drawPath(vine);
        // A few small leaves along it.
        for (double t = 0.1; t < 1; t += rng.range(0.08, 0.2)) {
            // pointAtPercent takes a position from 0 to 1 along the path, which the loop condition
            // guarantees.
            const QPointF pt = vine.pointAtPercent(t);
            drawLeaf(p, pt, 90 + rng.range(-70, 70), rng.range(6, 11), 2.5, 0, shade(0.10, 0.24, 0.08, rng.range(0.6, 1.0), 230));
        }
    }
    p.end();
    c.composite(layer);
}

// A few hanging heliconia for colour, away from the dials.
void paintFlowers(Canvas &c, std::uint64_t seed)
{
    Rng rng(seed);
    QImage layer = c.layer();
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF spots[] = {{660, 232}, {742, 318}, {262, 128}, {700, 120}};
    for (const QPointF &s : spots) {
        const int n = 5 + static_cast<int>(rng.range(0, 3));
        p.setPen(QPen(QColor(90, 70, 20), 1.4));
        p.drawLine(s - QPointF(0, 10), s + QPointF(2, n * 9.0));
        for (int i = 0; i < n; ++i) {
            const QPointF pt = s + QPointF(i * 0.3, i * 9.0);
            // Bracts alternate sides down the stalk and get shorter, from 17 pixels by 1.2 each
            // time. The angle works out at 152 degrees on the left and 28 on the right, both
            // pointing outwards and down.
            const double side = (i % 2 == 0) ? -1 : 1;
            const double len = 17 - i * 1.2;
            p.setPen(Qt::NoPen);
            drawLeaf(p, pt, 90 - side * 62, len, 4.2, -side * 2.5, QColor(205, 45, 25, 240));
            // The yellow piece starts just short of the red bract's end, at about nine tenths of
            // its length, so it reads as a coloured tip.
            drawLeaf(p, pt + QPointF(side * len * 0.8, len * 0.45), 90 - side * 62, 4, 1.6, 0, QColor(245, 200, 60, 240));
        }
    }
    p.end();
    c.composite(layer);
}

// Light scattering through the canopy gap above the fall.
void paintCanopyLight(Canvas &c)
{
    const Rgb light{0.80, 0.88, 0.74};
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 660; ++x) {
            const double g = std::exp(-(sq((x - kGlowX) / 150.0) + sq((y - 10) / 90.0)));
            const double holes = smoothstep(0.45, 0.75, fbm(x / 18.0, y / 18.0, 4, 91));
            // Noise leaves 35 percent of the glow behind the leaves and lets all of it through the
            // holes, so the light looks broken up by the canopy.
            c.blend(x, y, light, 0.55 * g * (0.35 + 0.65 * holes));
        }
}

void paintRays(Canvas &c)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Rays fan out from a point 60 pixels above the picture. That keeps dy positive, so
            // the angle, measured from straight down, has no jump on the canvas.
            const double dx = x - kGlowX, dy = y + 60;
            const double ang = std::atan2(dx, dy);
            // The noise depends on the angle alone, so each ray keeps its brightness pattern along
            // its whole length. Cubing narrows the rays: 0.5 drops to 0.125 while 1 stays 1.
            const double band = std::pow(valueNoise(ang * 16, 0.5, 81), 3.0);
            const double dist = std::sqrt(dx * dx + dy * dy);
            const double a = 0.28 * band * std::exp(-dist / 330.0) * smoothstep(0, 80, dist);
            Rgb &p = c.at(x, y);
            // Screen blend: light never clips hard.
            p.r = 1 - (1 - p.r) * (1 - a * 1.0);
            // Green and blue receive slightly less light than red, which makes the rays warm.
            p.g = 1 - (1 - p.g) * (1 - a * 0.97);
            p.b = 1 - (1 - p.b) * (1 - a * 0.82);
        }
}

void paintVignette(Canvas &c)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Elliptical distance from a point near the middle. Darkening starts at 0.55 and
            // reaches half brightness at 1.25, which the top left corner exceeds at about 1.31.
            const double r = std::sqrt(sq((x - 420) / 430.0) + sq((y - 290) / 330.0));
            c.at(x, y) = c.at(x, y) * (1 - 0.5 * smoothstep(0.55, 1.25, r));
        }
}

} // namespace

void paintLandscape(Canvas &c)
{
    paintBackdrop(c);
    // Far foliage goes in before the cliff, which then hides whatever overlaps the rock.
    paintFoliage(c, 1, 1400, 0.0, true, true);
    paintCliff(c);
    paintVines(c, 4);
    // The values follow the field order of Fall, so a field inserted in the middle would silently
    // shift the rest. The two side falls are narrow and slightly transparent.
    paintFall(c, {300, 172, 345, 7, 14, 6, 3, 0.7, 0.8});
    paintFall(c, {556, 140, 345, 9, 17, 8, 5, 0.8, 0.8});
    // Runs six rows past kPoolY so that the pool, painted next, covers its lower end and leaves no
    // gap.
    paintFall(c, {kFallX, kLipY, kPoolY + 6, 58, 84, 6, 7, 1.0, 0.7});
    paintPool(c);
    paintMist(c, kFallX, kPoolY + 2, 150, 26, 0.8, 61);
    const Rock midRocks[] = {
        {292, 372, 70, 40, 101, 0.9, 0.7, 0},  {572, 372, 62, 36, 102, 0.9, 0.8, 0},
        {238, 440, 66, 46, 103, 0.8, 0.4, 0},  {500, 418, 34, 20, 104, 0.95, 0.9, 0},
    };
    for (const Rock &r : midRocks)
        paintRock(c, r);
    // Painted after the middle rocks so the water laps over them, and before the stream rocks,
    // whose foam must lie on top of it.
    paintStream(c);
    const Rock streamRocks[] = {
        {596, 428, 30, 17, 105, 0.9, 0.9, 0.8}, {690, 458, 26, 14, 106, 0.85, 0.9, 0.8},
        {770, 470, 30, 16, 107, 0.8, 0.9, 0.7},
    };
    for (const Rock &r : streamRocks)
        paintRock(c, r);
    // A second, taller veil goes over the rocks and stream as well, pushing them back from the
    // foreground that follows.
    paintMist(c, kFallX, kPoolY - 30, 190, 50, 0.42, 62);
    paintMist(c, 560, 400, 120, 30, 0.3, 63);
    paintCanopyLight(c);
    paintFoliage(c, 2, 420, 0.5, true, true);
    paintFlowers(c, 5);
    const Rock frontRocks[] = {
        {360, 530, 125, 62, 108, 0.75, 0.4, 0}, {520, 575, 110, 52, 109, 0.6, 0.3, 0},
        {700, 575, 150, 62, 110, 0.5, 0.3, 0},  {610, 528, 60, 30, 111, 0.55, 0.5, 0},
    };
    for (const Rock &r : frontRocks)
        paintRock(c, r);
    paintFoliage(c, 3, 70, 1.0, true, true);
    // Rays and vignette come last because they change the pixels already there; anything painted
    // in this function after them would miss the light and the darkened edges.
    paintRays(c);
    paintVignette(c);
}

} // namespace paint
