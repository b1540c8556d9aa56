#include "analysis/ReportPage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "analysis/FigureRows.h"
#include "analysis/Figures.h"
#include "analysis/Typing.h"
#include "analysis/Utf8Text.h"
#include "base/Printable.h"
#include "base/Utf16.h"

namespace mbgen {
namespace {

// ---- Text -------------------------------------------------------------------------------

// A printable text with the five characters that HTML reads as markup written as
// references.
std::string Escaped(const std::string& shown) {
  std::string out;
  for (const char c : shown) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Text for the page: control characters escaped, long texts cut, markup escaped.
std::string Html(const std::string& utf8, std::size_t longest = 200) {
  return Escaped(Printable(Utf16FromUtf8(utf8), longest));
}

// Whether a character is of the Chinese scripts: CJK radicals to the unified ideographs,
// the compatibility ideographs, the full-width forms, the planes beyond.
bool IsChinese(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

// The characters of a valid UTF-8 text (Printable's), each with its bytes.
template <typename Visit>
void ForEachUtf8(const std::string& text, Visit visit) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n && at + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    visit(c, std::string_view(text).substr(at, n));
    at += n;
  }
}

// Html(utf8), each run of Chinese characters in a span marked lang="zh" (tspan in SVG
// text), so that a reader and a screen reader take it as Chinese and the rest as English.
std::string Text(const std::string& utf8, bool inSvg = false) {
  const std::string shown = Printable(Utf16FromUtf8(utf8), 200);
  const std::string element = inSvg ? "tspan" : "span";
  std::string out, run;
  bool chinese = false;
  auto flush = [&] {
    if (run.empty()) return;
    out += chinese ? "<" + element + " lang=\"zh\">" + Escaped(run) + "</" + element + ">"
                   : Escaped(run);
    run.clear();
  };
  ForEachUtf8(shown, [&](char32_t c, std::string_view bytes) {
    if (IsChinese(c) != chinese) {
      flush();
      chinese = IsChinese(c);
    }
    run += bytes;
  });
  flush();
  return out;
}

// A label in our own words for an SVG's aria-label, which cannot mark a part as Chinese:
// its Chinese characters left out (each such label also says it in English).
std::string EnglishOf(const std::string& utf8) {
  std::string out;
  ForEachUtf8(Printable(Utf16FromUtf8(utf8), 200), [&out](char32_t c, std::string_view bytes) {
    if (IsChinese(c)) return;
    if (c == U' ' && (out.empty() || out.back() == ' ')) return;
    out += bytes;
  });
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return Escaped(out);
}

// Fixed decimals keep coordinates short and free of exponents: Number(36.5, 1) gives "36.5".
std::string Number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A count with its thousands apart: 20,924.
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// A fraction in per cent with one decimal and a narrow space before the sign; "–" for
// none.
std::string Percent(const std::optional<double>& fraction) {
  if (!fraction) return "–";
  // A rate under 0.1 % keeps two figures of its own ("0.012 %") rather than showing 0.0.
  const double p = *fraction * 100;
  const int decimals = p > 0 && p < 0.1 ? 1 - static_cast<int>(std::floor(std::log10(p))) : 1;
  return Number(p, decimals) + "\u202F%";
}

// ---- Colours ----------------------------------------------------------------------------

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0 to 255
};

std::string Hex(const Rgb& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(std::lround(c.r)),
                static_cast<int>(std::lround(c.g)), static_cast<int>(std::lround(c.b)));
  return text;
}

// The relative luminance of WCAG 2.1.
double Luminance(const Rgb& c) {
  auto channel = [](double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(const Rgb& a, const Rgb& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Black or white, whichever stands out more against `fill`: at least 4.58:1 against any
// colour (the two are equal where the luminance is 0.179).
const char* TextOn(const Rgb& fill) {
  return Contrast(fill, {0, 0, 0}) >= Contrast(fill, {255, 255, 255}) ? "#000000" : "#ffffff";
}

// The colour of each input's bars and swatch, in turn; each at least 3:1 against white.
const char* InputColour(std::size_t k) {
  static const char* colours[] = {"#1f5fa8", "#c0501a", "#2e7d32", "#8e3b8e", "#8a6d00", "#b3261e"};
  return colours[k % 6];
}

// The one scale of the keyboards: 0 to 1 of the largest share of any input, light to
// dark blue.
Rgb HeatColour(double t) {
  static const Rgb stops[] = {
      {247, 251, 255}, {198, 219, 239}, {107, 174, 214}, {33, 113, 181}, {8, 48, 107}};
  t = std::clamp(t, 0.0, 1.0) * 4;
  const int at = std::min(static_cast<int>(t), 3);
  const double f = t - at;
  const Rgb& a = stops[at];
  const Rgb& b = stops[at + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

const Rgb kNoKey{232, 232, 232};  // a key that is no key of the table

// ---- SVG --------------------------------------------------------------------------------

// An SVG of `width` by `height` user units, drawn at that size in pixels and scaled down
// with its page where the page is narrower (the style's max-width). Its label is of our
// own words: a name that may hold hanzi stands in its caption, marked as Chinese there
// (lang on the SVG would set its Latin labels in a Chinese font).
std::string Svg(const std::string& cls, double width, double height, const std::string& label,
                const std::string& body) {
  return "<svg class=\"" + cls + "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         Number(width, 0) + " " + Number(height, 0) + "\" width=\"" + Number(width, 0) +
         "\" height=\"" + Number(height, 0) + "\" role=\"img\" aria-label=\"" + EnglishOf(label) +
         "\">" + body + "</svg>";
}

std::string SvgText(double x, double y, const std::string& cls, const std::string& content,
                    const char* anchor = "start", const std::string& fill = "") {
  return "<text x=\"" + Number(x, 1) + "\" y=\"" + Number(y, 1) + "\" class=\"" + cls +
         "\" text-anchor=\"" + anchor + "\"" + (fill.empty() ? "" : " fill=\"" + fill + "\"") +
         ">" + content + "</text>";
}

std::string Rect(double x, double y, double w, double h, const std::string& fill,
                 const std::string& extra = "") {
  return "<rect x=\"" + Number(x, 1) + "\" y=\"" + Number(y, 1) + "\" width=\"" + Number(w, 1) +
         "\" height=\"" + Number(h, 1) + "\" fill=\"" + fill + "\"" + extra + "/>";
}

std::string Captioned(const std::string& caption, const std::string& body,
                      const std::string& cls = "") {
  return "<figure" + (cls.empty() ? "" : " class=\"" + cls + "\"") + "><figcaption>" + caption +
         "</figcaption>" + body + "</figure>";
}

// ---- The keyboard -----------------------------------------------------------------------

// The fingers as analysis/Typing places the keys (PlaceOfKey), which the fingering figures
// count by: the keyboard marks each key by its finger in these colours.
const char* FingerColour(Finger f) {
  switch (f) {
    case Finger::kPinky:
      return "#762a83";
    case Finger::kRing:
      return "#1b7837";
    case Finger::kMiddle:
      return "#b35806";
    case Finger::kIndex:
      return "#c51b7d";
    case Finger::kThumb:
      return "#4d4d4d";
    case Finger::kNone:
      break;
  }
  return "#ffffff";
}

const char* FingerName(Finger f) {
  switch (f) {
    case Finger::kPinky:
      return "little finger";
    case Finger::kRing:
      return "ring finger";
    case Finger::kMiddle:
      return "middle finger";
    case Finger::kIndex:
      return "index finger";
    case Finger::kThumb:
      return "thumb";
    case Finger::kNone:
      break;
  }
  return "no finger";
}

// One key: what it types (0 for a key no table types, drawn blank), where it stands in key
// widths from the number row's left edge, and its width.
struct Key {
  char16_t types = 0;
  double x = 0;
  int row = 0;
  double width = 1;
};

// A US keyboard: the number row, then the rows of Q, A and Z staggered by 1.5, 1.75 and
// 2.25 key widths, then the space bar.
const std::vector<Key>& Keyboard() {
  static const std::vector<Key> keys = [] {
    std::vector<Key> all;
    const std::array<const char*, 4> rows = {"`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'",
                                             "zxcvbnm,./"};
    const std::array<double, 4> indent = {0, 1.5, 1.75, 2.25};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string row = rows[r];
      const int rowNumber = static_cast<int>(r);
      if (indent[r] > 0) all.push_back({0, 0, rowNumber, indent[r]});  // Tab, Caps, Shift
      double x = indent[r];
      for (const char c : row) {
        const double width = c == '\\' ? 1.5 : 1;  // the backslash ends its row
        all.push_back({static_cast<char16_t>(c), x, rowNumber, width});
        x += width;
      }
      // Backspace, Enter, Shift: to the row's end at 15 widths.
      if (x < 15) all.push_back({0, x, rowNumber, 15 - x});
    }
    // The space bar, 6.25 widths from 3.75, and the blank keys either side of it.
    all.push_back({0, 0, 4, 3.75});
    all.push_back({u' ', 3.75, 4, 6.25});
    all.push_back({0, 10, 4, 5});
    return all;
  }();
  return keys;
}

// A key's share of the keystrokes in the set's shares, a letter of either case being one
// key; none where the table has no such key.
std::optional<double> ShareOf(const FrequencyFigures& f, char16_t key) {
  std::optional<double> sum;
  for (const auto& [k, share] : f.keys) {
    const bool same = k == key || (key >= u'a' && key <= u'z' && k == key - u'a' + u'A');
    if (same) sum = sum.value_or(0) + share;
  }
  return sum;
}

// The first set with frequencies, whose key shares the keyboard shows.
const CharsetFigures* KeyedSet(const TableStatistics& t) {
  // The pointer returned points into `t` and is good only as long as those statistics are.
  for (const CharsetFigures& set : t.charsets) {
    if (set.frequency) return &set;
  }
  return nullptr;
}

// The keyboard is 15 key widths of 44 units: 660, which a phone's 366 px scale to 0.55,
// so that its labels are set at 22 units there (12.2 px) and its shares left to the table;
// at full size the labels are 15 and the shares 13 (the style's .key and .share).
constexpr double kKeyUnit = 44;
constexpr double kKeyTop = 30;  // room above the keys for the hands' names

std::string KeyLabel(char16_t key) {
  if (key == u' ') return "space";
  if (key >= u'a' && key <= u'z') return std::string(1, static_cast<char>(key - u'a' + u'A'));
  return Html(std::string(1, static_cast<char>(key)));
}

std::string KeyboardSvg(std::size_t input, const CharsetFigures& set, double largest) {
  const FrequencyFigures& f = *set.frequency;
  const double width = 15 * kKeyUnit, height = kKeyTop + 5 * kKeyUnit + 2;
  std::string body;
  // The hands: their names above, a line between them (after 5, t, g and b).
  body += SvgText(3 * kKeyUnit, 22, "hand", "left hand", "middle");
  body += SvgText(11 * kKeyUnit, 22, "hand", "right hand", "middle");
  for (const Key& key : Keyboard()) {
    const double x = key.x * kKeyUnit + 2, y = kKeyTop + key.row * kKeyUnit + 2;
    const double w = key.width * kKeyUnit - 4, h = kKeyUnit - 4;
    if (key.types == 0) {
      body += Rect(x, y, w, h, "#ffffff", " rx=\"4\" stroke=\"#949494\"");
      continue;
    }
    const std::optional<double> share = ShareOf(f, key.types);
    const Rgb fill = share ? HeatColour(largest > 0 ? *share / largest : 0) : kNoKey;
    const std::string ink = TextOn(fill);
    const KeyPlace place = PlaceOfKey(key.types);
    const std::string hand = place.hand == Hand::kLeft    ? "left "
                             : place.hand == Hand::kRight ? "right "
                                                          : "";
    const std::string title =
        KeyLabel(key.types) + ": " +
        (share ? Percent(share) + " of the keystrokes" : std::string("no key of the table")) +
        ", " + hand + FingerName(place.finger);
    const bool space = key.types == u' ';
    body += "<g><title>" + title + "</title>" +
            Rect(x, y, w, h, Hex(fill), " rx=\"4\" stroke=\"#5c5c5c\"") +
            Rect(x + 3, y + h - 4, w - 6, 3, FingerColour(place.finger), " rx=\"1\"");
    body += "<text x=\"" + Number(space ? x + w / 2 : x + 5, 1) + "\" y=\"" + Number(y + 16, 1) +
            "\" class=\"key\" text-anchor=\"" + (space ? "middle" : "start") + "\" fill=\"" + ink +
            "\">" + KeyLabel(key.types) + "</text>";
    if (share) {
      body += SvgText(space ? x + w / 2 : x + w - 3, y + h - 6, "share", Number(*share * 100, 1),
                      space ? "middle" : "end", ink);
    }
    body += "</g>";
  }
  const double u = kKeyUnit, t = kKeyTop;
  body += "<path d=\"M " + Number(6 * u, 1) + " " + Number(t, 1) + " V " + Number(t + u, 1) +
          " H " + Number(6.5 * u, 1) + " V " + Number(t + 2 * u, 1) + " H " + Number(6.75 * u, 1) +
          " V " + Number(t + 3 * u, 1) + " H " + Number(7.25 * u, 1) + " V " +
          Number(t + 4 * u, 1) +
          "\" fill=\"none\" stroke=\"#222222\" stroke-width=\"2.5\" stroke-dasharray=\"6 4\"/>";
  const std::string label = "keyboard of input " + std::to_string(input + 1) +
                            ": the share of each key of the keystrokes";
  return Svg("keyboard", width, height, label, body);
}

// The legend of the one scale of every keyboard, and of the finger marks.
std::string KeyLegend(double largest) {
  const double width = 360, barX = 10, barW = 300, height = 62;
  // The scale in 30 steps (a gradient would be a reference, url(#...), that the page
  // holds none of).
  std::string body;
  constexpr int kSteps = 30;
  for (int k = 0; k < kSteps; ++k) {
    body += Rect(barX + barW * k / kSteps, 6, barW / kSteps + 0.4, 18,
                 Hex(HeatColour((k + 0.5) / kSteps)));
  }
  body += "<rect x=\"" + Number(barX, 1) + "\" y=\"6\" width=\"" + Number(barW, 1) +
          "\" height=\"18\" fill=\"none\" stroke=\"#5c5c5c\"/>";
  for (int k = 0; k <= 4; ++k) {
    const double x = barX + barW * k / 4;
    body += "<line x1=\"" + Number(x, 1) + "\" y1=\"24\" x2=\"" + Number(x, 1) +
            "\" y2=\"30\" stroke=\"#222222\"/>";
    body += SvgText(x, 44, "tick", Number(largest * 100 * k / 4, 1),
                    k == 0   ? "start"
                    : k == 4 ? "end"
                             : "middle");
  }
  body += SvgText(barX, 60, "tick", "per cent of the keystrokes (one scale for every table)");
  std::string out = Svg("legend-scale", width, height, "the colour scale of the keyboards", body);
  out += "<ul class=\"fingers\">";
  for (const Finger f :
       {Finger::kPinky, Finger::kRing, Finger::kMiddle, Finger::kIndex, Finger::kThumb}) {
    out += "<li><span class=\"swatch\" style=\"background:" + std::string(FingerColour(f)) +
           "\"></span>" + FingerName(f) + "</li>";
  }
  out += "<li><span class=\"swatch key-none\"></span>no key of the table</li></ul>";
  return out;
}

// ---- Bar charts -------------------------------------------------------------------------

// A chart of horizontal bars: per group (a code length, a set, a figure) one bar per input,
// numbered as the legend numbers the inputs, its value written beside it; under them an
// axis from 0 with its unit.
struct BarGroup {
  std::string label;
  std::vector<std::optional<double>> values;  // per input; none for no value
  std::vector<std::string> texts;
};

struct BarChart {
  std::string caption;
  std::string unit;      // the axis's title: "per cent of entries", "keys"
  bool percent = false;  // the values are fractions, drawn and ticked in per cent
  double scaleTo = 0;    // the axis reaches at least this
  std::vector<BarGroup> groups;
  std::size_t firstInput = 0;  // the input of each group's first bar (its colour, its number)
};

// A round number at or above `value`: 1, 2, 2.5 or 5 times a power of ten.
double RoundUp(double value) {
  if (value <= 0) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (step * power >= value * (1 - 1e-9)) return step * power;
  }
  return 10 * power;
}

// A tick's value, with as many decimals as its step between ticks needs.
std::string TickText(double value, double step, bool percent) {
  if (percent) value *= 100, step *= 100;
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  if (decimals == 0) return Grouped(static_cast<std::uint64_t>(std::llround(std::max(value, 0.0))));
  return Number(value, decimals);
}

std::string Bars(const BarChart& chart, std::size_t inputs) {
  constexpr double kWidth = 360, kRow = 19, kGroupRow = 21, kBar = 13, kChar = 7.4;
  double largest = chart.scaleTo;
  std::size_t longestText = 1;
  for (const BarGroup& g : chart.groups) {
    for (const std::optional<double>& v : g.values) largest = std::max(largest, v.value_or(0));
    for (const std::string& t : g.texts) {
      longestText = std::max(longestText, Utf16FromUtf8(t).size());
    }
  }
  const double top = RoundUp(largest);
  const double x0 = 26, x1 = kWidth - 8 - static_cast<double>(longestText) * kChar;
  std::string body;
  double y = 0;
  for (const BarGroup& g : chart.groups) {
    body += SvgText(0, y + 15, "group", Text(g.label, true));
    y += kGroupRow;
    // The axis from 0 beside the group's bars, not through its label.
    body += "<line x1=\"" + Number(x0, 1) + "\" y1=\"" + Number(y, 1) + "\" x2=\"" + Number(x0, 1) +
            "\" y2=\"" +
            Number(y + kRow * static_cast<double>(std::min(g.values.size(), inputs)) + 6, 1) +
            "\" stroke=\"#222222\"/>";
    for (std::size_t k = 0; k < g.values.size() && k < inputs; ++k) {
      const std::size_t input = chart.firstInput + k;
      body += SvgText(x0 - 6, y + 13, "input", std::to_string(input + 1), "end");
      const std::optional<double>& v = g.values[k];
      double end = x0;
      if (v) {
        const double w = top > 0 ? std::max(*v, 0.0) / top * (x1 - x0) : 0;
        // A value above 0 stays visible however small beside the others.
        end = x0 + (*v > 0 ? std::max(w, 1.5) : 0);
        body += Rect(x0, y + 2, end - x0, kBar, InputColour(input));
      }
      body += SvgText(end + 4, y + 13, "value", Html(g.texts[k]));
      y += kRow;
    }
    y += 4;
  }
  // The axis: a line, ticks at fifths or quarters of the round top, their values, the unit.
  const double axisY = y + 2;
  body += "<line x1=\"" + Number(x0, 1) + "\" y1=\"" + Number(axisY, 1) + "\" x2=\"" +
          Number(x1, 1) + "\" y2=\"" + Number(axisY, 1) + "\" stroke=\"#222222\"/>";
  const double mantissa = top / std::pow(10.0, std::floor(std::log10(top)));
  const long halves = std::lround(mantissa * 2);  // 2, 4, 5 or 10
  const int steps = halves == 4 ? 4 : 5;
  const int ticks = (x1 - x0) < 170 ? 2 : steps;
  for (int k = 0; k <= ticks; ++k) {
    const double x = x0 + (x1 - x0) * k / ticks;
    body += "<line x1=\"" + Number(x, 1) + "\" y1=\"" + Number(axisY, 1) + "\" x2=\"" +
            Number(x, 1) + "\" y2=\"" + Number(axisY + 5, 1) + "\" stroke=\"#222222\"/>";
    body += SvgText(x, axisY + 19, "tick", TickText(top * k / ticks, top / ticks, chart.percent),
                    k == 0 ? "start" : "middle");
  }
  body += SvgText(x0, axisY + 37, "tick", Html(chart.unit));
  return Captioned(Text(chart.caption),
                   Svg("bars", kWidth, axisY + 42, chart.caption + " (" + chart.unit + ")", body));
}

// ---- The page's parts -------------------------------------------------------------------

std::string InputsLegend(const std::vector<ReportInput>& inputs) {
  std::string out = "<ol class=\"inputs\">";
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    out += "<li><span class=\"swatch\" style=\"background:" + std::string(InputColour(k)) +
           "\"></span>" + Text(inputs[k].path) +
           (inputs[k].name.empty() ? "" : " (" + Text(inputs[k].name) + ")") + "</li>";
  }
  return out + "</ol>";
}

std::string About(const ReportTexts& texts) {
  std::vector<std::string> lines;
  if (!texts.frequencies.empty()) {
    lines.push_back("Frequencies: " + Text(texts.frequencies) + ".");
  } else {
    lines.push_back(
        "No frequencies: the figures weighted by how often each character is "
        "typed are given with " +
        Html(texts.frequenciesFrom) + ".");
  }
  if (!texts.commitRule.empty()) lines.push_back("Commit rule: " + Text(texts.commitRule) + ".");
  std::string made;
  if (!texts.madeBy.empty()) made += "Made by " + Html(texts.madeBy);
  if (!texts.date.empty())
    made += (made.empty() ? "Made " : "") + std::string(" on ") + Html(texts.date);
  if (!made.empty()) lines.push_back(made + ".");
  std::string out = "<p class=\"about\">";
  for (const std::string& line : lines) out += line + " ";
  return out + "</p>";
}

// The keys each table types with their shares, in the keyboard's order and then any
// other key, per cent of the keystrokes.
std::string KeyShareTable(const std::vector<ReportInput>& inputs) {
  std::vector<char16_t> keys;
  for (const Key& key : Keyboard()) {
    if (key.types != 0) keys.push_back(key.types);
  }
  for (const ReportInput& input : inputs) {
    const CharsetFigures* set = KeyedSet(*input.figures);
    if (!set) continue;
    for (const auto& [k, share] : set->frequency->keys) {
      const char16_t lower = (k >= u'A' && k <= u'Z') ? static_cast<char16_t>(k - u'A' + u'a') : k;
      if (std::find(keys.begin(), keys.end(), lower) == keys.end()) keys.push_back(lower);
    }
  }
  std::string rows;
  for (const char16_t key : keys) {
    std::string row;
    bool any = false;
    for (const ReportInput& input : inputs) {
      const CharsetFigures* set = KeyedSet(*input.figures);
      const std::optional<double> share = set ? ShareOf(*set->frequency, key) : std::nullopt;
      any = any || share.has_value();
      row += "<td class=\"n\">" + Percent(share) + "</td>";
    }
    if (!any) continue;
    const std::string label =
        key < 0x80 ? KeyLabel(key) : Escaped(Printable(std::u16string(1, key), 8));
    // A key of the table may be any unit, a surrogate half among them.
    rows += "<tr><th>" + label + "</th>" + row + "</tr>";
  }
  std::string head = "<tr><th>key</th>";
  for (std::size_t k = 0; k < inputs.size(); ++k) head += "<th>" + std::to_string(k + 1) + "</th>";
  return "<details open><summary>Each key's share of the keystrokes, per cent</summary><div "
         "class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"key shares\"><table "
         "class=\"keys\"><thead>" +
         head + "</tr></thead><tbody>" + rows + "</tbody></table></div></details>";
}

std::string KeysSection(const std::vector<ReportInput>& inputs) {
  double largest = 0;
  for (const ReportInput& input : inputs) {
    const CharsetFigures* set = KeyedSet(*input.figures);
    if (!set) continue;
    for (const Key& key : Keyboard()) {
      if (key.types != 0)
        largest = std::max(largest, ShareOf(*set->frequency, key.types).value_or(0));
    }
  }
  std::string out = "<h2>Keys</h2>" + KeyLegend(largest);
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const CharsetFigures* set = KeyedSet(*inputs[k].figures);
    if (!set) continue;
    out += Captioned(std::to_string(k + 1) + ". " + Text(inputs[k].path) + ": " + Text(set->name) +
                         ", weighted by frequency",
                     KeyboardSvg(k, *set, largest), "wide");
  }
  return out + KeyShareTable(inputs);
}

// Per set, the value `read` gives of each input (none where an input lacks the figure).
template <typename Read>
std::vector<BarGroup> PerSet(const std::vector<TableStatistics>& figures, Read read) {
  std::vector<BarGroup> groups;
  for (std::size_t s = 0; s < figures.front().charsets.size(); ++s) {
    BarGroup g{figures.front().charsets[s].name, {}, {}};
    for (const TableStatistics& t : figures) {
      const std::pair<std::optional<double>, std::string> v =
          s < t.charsets.size() ? read(t.charsets[s])
                                : std::pair<std::optional<double>, std::string>{};
      g.values.push_back(v.first);
      g.texts.push_back(v.second.empty() ? "–" : v.second);
    }
    groups.push_back(std::move(g));
  }
  return groups;
}

std::string CodeLengthChart(const std::vector<TableStatistics>& figures) {
  std::vector<std::size_t> lengths;
  for (const TableStatistics& t : figures) {
    for (const auto& [length, n] : t.codeLengths) lengths.push_back(length);
  }
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  BarChart chart{"Entries per code length", "per cent of the table's entries", true, 0, {}};
  for (const std::size_t length : lengths) {
    BarGroup g{"length " + std::to_string(length), {}, {}};
    for (const TableStatistics& t : figures) {
      const auto found = t.codeLengths.find(length);
      const std::size_t n = found == t.codeLengths.end() ? 0 : found->second;
      const std::optional<double> share =
          t.entries > 0
              ? std::optional<double>(static_cast<double>(n) / static_cast<double>(t.entries))
              : std::nullopt;
      g.values.push_back(share);
      g.texts.push_back(Grouped(n) + " (" + Percent(share) + ")");
    }
    chart.groups.push_back(std::move(g));
  }
  return Bars(chart, figures.size());
}

std::string SetCharts(const std::vector<TableStatistics>& figures) {
  auto share = [](std::size_t n, std::size_t of) -> std::optional<double> {
    if (of == 0) return std::nullopt;
    return static_cast<double>(n) / static_cast<double>(of);
  };
  std::string out;
  out += Bars({"Covered characters", "per cent of the set", true, 0,
               PerSet(figures,
                      [&](const CharsetFigures& c) {
                        const std::optional<double> v = share(c.covered, c.size);
                        return std::pair{v, Percent(v)};
                      })},
              figures.size());
  for (const auto& chart :
       std::vector<std::pair<std::string, std::size_t (*)(const CharsetFigures&)>>{
           {"Duplicates: covered characters sharing their full code",
            [](const CharsetFigures& c) { return c.duplicates; }},
           {"Not first at their full code", [](const CharsetFigures& c) { return c.notFirst; }},
           {"Not first at their best code",
            [](const CharsetFigures& c) { return c.notFirstAtBest; }},
           {std::string(FigureNamed("largestGroup").label) + ": characters at one full code",
            [](const CharsetFigures& c) { return c.largestGroup; }}}) {
    const auto read = chart.second;
    out +=
        Bars({chart.first, "characters", false, 0,
              PerSet(figures,
                     [read](const CharsetFigures& c) {
                       const std::size_t n = read(c);
                       return std::pair{std::optional<double>(static_cast<double>(n)), Grouped(n)};
                     })},
             figures.size());
  }
  return out;
}

// A chart of one figure of the frequency group per set: a rate in per cent or a mean.
std::string FrequencyChart(const std::vector<TableStatistics>& figures, const std::string& caption,
                           const std::string& unit, bool percent,
                           std::optional<double> (*read)(const FrequencyFigures&)) {
  return Bars({caption, unit, percent, 0,
               PerSet(figures,
                      [&](const CharsetFigures& c) {
                        const std::optional<double> v =
                            c.frequency ? read(*c.frequency) : std::nullopt;
                        return std::pair{v, percent ? Percent(v) : v ? Number(*v, 3) : "–"};
                      })},
              figures.size());
}

std::string TypingCharts(const std::vector<TableStatistics>& figures) {
  std::string out;
  out += FrequencyChart(figures, "Selection rate: typed characters not first at their best code",
                        "per cent of typed characters", true,
                        [](const FrequencyFigures& f) { return f.selectionRate; });
  out += FrequencyChart(figures, "Keys per character", "keys (best code, + 1 to select)", false,
                        [](const FrequencyFigures& f) { return f.keysPerCharacter; });
  out += FrequencyChart(figures, "Hand alternation", "per cent of key pairs", true,
                        [](const FrequencyFigures& f) { return f.handAlternation; });
  out += FrequencyChart(figures, "Same key twice", "per cent of key pairs", true,
                        [](const FrequencyFigures& f) { return f.sameKey; });
  return out;
}

// The set whose weighted figures the charts of several parts show: the keyboard's.
std::size_t KeyedSetIndex(const TableStatistics& t) {
  for (std::size_t s = 0; s < t.charsets.size(); ++s) {
    if (t.charsets[s].frequency) return s;
  }
  return 0;
}

// A group of bars per part of a figure of the frequency group (of one unit: its counts
// left to the table), for the set `set`, of the inputs from `first` to `last`.
std::vector<BarGroup> PartGroups(const std::vector<TableStatistics>& figures, const Figure& figure,
                                 std::size_t set, std::size_t first, std::size_t last,
                                 const std::vector<std::string_view>& leftOut = {}) {
  std::vector<BarGroup> groups;
  for (const FigurePart& part : figure.parts) {
    if (part.kind == FigureKind::kCount ||
        std::find(leftOut.begin(), leftOut.end(), part.json) != leftOut.end()) {
      continue;
    }
    BarGroup g{std::string(part.label), {}, {}};
    for (std::size_t k = first; k < last; ++k) {
      const TableStatistics& t = figures[k];
      std::optional<double> v;
      if (set < t.charsets.size() && t.charsets[set].frequency) v = part.value(t, set).fraction;
      g.values.push_back(v);
      g.texts.push_back(part.kind == FigureKind::kPercentage ? Percent(v)
                        : v                                  ? Number(*v, 3)
                                                             : "–");
    }
    groups.push_back(std::move(g));
  }
  return groups;
}

// A chart of a figure of several parts, every input side by side, for the keyboard's set.
std::string PartsChart(const std::vector<TableStatistics>& figures, std::string_view json,
                       const std::string& unit) {
  const Figure& figure = FigureNamed(json);
  const std::size_t set = KeyedSetIndex(figures.front());
  const bool percent = !figure.parts.empty() && figure.parts.back().kind == FigureKind::kPercentage;
  return Bars({std::string(figure.label) + " (" + figures.front().charsets[set].name + ")", unit,
               percent, 0, PartGroups(figures, figure, set, 0, figures.size())},
              figures.size());
}

// Per input, its fingering and its hands side by side, for the keyboard's set; the hands'
// bias, which may be below 0, in the caption.
std::string FingeringAndHands(const std::vector<ReportInput>& inputs,
                              const std::vector<TableStatistics>& figures) {
  const Figure& fingering = FigureNamed("fingering");
  const Figure& hands = FigureNamed("hands");
  std::string out;
  for (std::size_t k = 0; k < figures.size(); ++k) {
    const std::size_t set = KeyedSetIndex(figures[k]);
    if (set >= figures[k].charsets.size() || !figures[k].charsets[set].frequency) continue;
    const FrequencyFigures& f = *figures[k].charsets[set].frequency;
    const std::string of = std::to_string(k + 1) + ". " + inputs[k].path + " (" +
                           figures[k].charsets[set].name + "): ";
    BarChart left{of + std::string(fingering.label),
                  "per cent of the key pairs",
                  true,
                  0,
                  PartGroups(figures, fingering, set, k, k + 1),
                  k};
    BarChart right{of + std::string(hands.label) + ", bias " + Percent(f.handBias),
                   "per cent of the keystrokes",
                   true,
                   0,
                   PartGroups(figures, hands, set, k, k + 1, {"bias"}),
                   k};
    out += "<div class=\"pair\">" + Bars(left, figures.size()) + Bars(right, figures.size()) +
           "</div>";
  }
  return out;
}

std::string NewTypingCharts(const std::vector<ReportInput>& inputs,
                            const std::vector<TableStatistics>& figures) {
  std::string out = FingeringAndHands(inputs, figures);
  out += PartsChart(figures, "equivalence", "mean speed equivalence (the smaller the quicker)");
  out += PartsChart(figures, "lengthShares", "per cent of typed characters");
  out += PartsChart(figures, "fullCodeSelectionRate", "per cent of typed characters");
  out += PartsChart(figures, "shortCodeEfficiency", "typed keys per character");
  out += FrequencyChart(figures, std::string(FigureNamed("typedKeysPerCharacter").label),
                        "keys typed, commit keys too", false,
                        [](const FrequencyFigures& f) { return f.typedKeysPerCharacter; });
  out += FrequencyChart(figures, std::string(FigureNamed("keyLoadDeviation").label),
                        "deviation from the ideal shares, by their penalties", false,
                        [](const FrequencyFigures& f) { return f.keyLoadDeviation; });
  return out;
}

std::string FiguresTable(const std::vector<ReportInput>& inputs,
                         const std::vector<TableStatistics>& figures) {
  // On a narrow screen the table scrolls within its box, which takes the focus for the keys.
  std::string out =
      "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"table of "
      "figures\"><table class=\"figures\"><thead><tr><th></th>";
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    out += "<th>" + std::to_string(k + 1) + ". " + Text(inputs[k].path) + "</th>";
  }
  out += "</tr></thead><tbody>";
  for (const FigureRow& row : FigureRows(figures)) {
    if (row.heading) {
      out += "<tr class=\"heading\"><th colspan=\"" + std::to_string(inputs.size() + 1) + "\">" +
             Text(row.label) + "</th></tr>";
      continue;
    }
    out += "<tr><th>" + Text(row.label) + "</th>";
    for (std::size_t k = 0; k < row.values.size(); ++k) {
      out += "<td class=\"n\" data-key=\"" + Html(row.key) + "\" data-input=\"" +
             std::to_string(k) + "\">" + Html(row.values[k]) + "</td>";
    }
    out += "</tr>";
  }
  return out + "</tbody></table></div>";
}

// Every colour of text here is at least 4.5:1 against the white of the page and of the
// table's heading rows (#eef0f8); sizes are at least 12 px wherever the page is drawn.
const char* kStyle =
    "body{font-family:sans-serif;margin:24px;color:#222222;background:#ffffff;"
    "font-size:15px;line-height:1.4}"
    "h1{font-size:24px}h2{font-size:19px;margin-top:28px;border-bottom:1px solid #949494}"
    "figure{display:inline-block;margin:8px 24px 12px 0;vertical-align:top;max-width:100%}"
    "figure.wide{display:block}.pair{display:block}"
    "figcaption{font-size:14px;color:#3d3d3d;margin-bottom:4px;max-width:360px}"
    "figure.wide figcaption{max-width:none}"
    "svg{max-width:100%;height:auto;display:block}"
    ".key{font-size:15px;font-weight:bold}.share{font-size:13px}"
    ".hand{font-size:16px;fill:#222222}"
    ".group{font-size:14px;fill:#222222;font-weight:bold}"
    ".input,.value,.tick{font-size:13px;fill:#222222}"
    ".inputs,.fingers{padding:0;margin:8px 0}.inputs{list-style:none;counter-reset:n}"
    ".inputs li{counter-increment:n;margin:3px 0}"
    ".inputs li::before{content:counter(n) \". \"}"
    ".fingers{list-style:none;font-size:14px}.fingers li{display:inline-block;margin:2px 14px 2px "
    "0}"
    ".swatch{display:inline-block;width:14px;height:14px;margin-right:6px;vertical-align:-2px;"
    "border:1px solid #5c5c5c}.key-none{background:#e8e8e8}"
    ".scroll{overflow-x:auto;max-width:100%}"
    "table{border-collapse:collapse;font-size:14px;margin:8px 0}"
    "td,th{border:1px solid #949494;padding:3px 8px;overflow-wrap:anywhere}"
    "tbody th{text-align:left;font-weight:normal}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
    "tr.heading th{background:#eef0f8;text-align:left;font-weight:bold}"
    "summary{cursor:pointer;margin:8px 0}.note,.about{color:#3d3d3d;font-size:14px}"
    "@media (max-width:640px){body{margin:12px}figure{margin-right:0}"
    ".keyboard .share{display:none}.keyboard .key{font-size:22px;transform:translateY(8px)}"
    ".keyboard .hand{font-size:22px}td,th{padding:3px 4px}}";

}  // namespace

std::string ReportDateNow() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    long long seconds = 0;
    const char* end = epoch + std::strlen(epoch);
    const auto [at, fault] = std::from_chars(epoch, end, seconds);
    if (fault == std::errc() && at == end && seconds >= 0) now = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  char text[32];
  if (!gmtime_r(&now, &utc) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc) == 0) {
    return "";
  }
  return text;
}

std::string ReportPage(const std::vector<ReportInput>& inputs, const ReportTexts& texts) {
  std::vector<TableStatistics> figures;
  figures.reserve(inputs.size());
  for (const ReportInput& input : inputs) figures.push_back(*input.figures);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'unsafe-inline'\"><title>" +
      Html(texts.title) + "</title><style>" + std::string(kStyle) + "</style></head><body><h1>" +
      Html(texts.title) + "</h1>" + InputsLegend(inputs) + About(texts);
  if (inputs.empty()) return page + "</body></html>\n";
  const bool withFrequencies = figures.front().withFrequencies;

  if (withFrequencies) {
    page += KeysSection(inputs);
  } else {
    page += "<h2>Keys</h2><p class=\"note\">With " + Html(texts.frequenciesFrom) +
            " each key is shaded by its share of the keystrokes.</p>";
  }
  page += "<h2>Code lengths</h2>" + CodeLengthChart(figures);
  page += "<h2>Character sets</h2>" + SetCharts(figures);
  if (withFrequencies) {
    page += "<h2>Typing</h2>" + TypingCharts(figures);
    page += "<h2>Fingering, hands and short codes</h2>" + NewTypingCharts(inputs, figures);
  }
  page += "<h2>Figures</h2>" + FiguresTable(inputs, figures);
  page +=
      "<p class=\"note\">In the table, rates and shares are fractions (as --json gives "
      "them), in the charts per cent; " +
      Html(texts.definitionsIn) + " defines every figure.</p></body></html>\n";
  return page;
}

}  // namespace mbgen
