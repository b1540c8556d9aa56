#include "analysis/ReportPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/FigureRows.h"
#include "analysis/Figures.h"
#include "base/Printable.h"
#include "base/Utf16.h"

namespace mbgen {
namespace {

// Text for the page: control characters escaped, long texts cut, and the five characters
// that HTML reads as markup written as references.
std::string Html(const std::string& utf8, std::size_t longest = 200) {
  const std::string shown = Printable(Utf16FromUtf8(utf8), longest);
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

std::string Number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The colour of each input's bars, in turn.
const char* InputColour(std::size_t k) {
  static const char* colours[] = {"#3366aa", "#dd7722", "#33aa55", "#aa3344", "#7755aa", "#888833"};
  return colours[k % 6];
}

// A share from 0 to the largest shown as white to deep blue.
std::string Shade(double share, double largest) {
  const double t = largest > 0 ? std::clamp(share / largest, 0.0, 1.0) : 0.0;
  const int r = static_cast<int>(std::lround(255 - t * (255 - 20)));
  const int g = static_cast<int>(std::lround(255 - t * (255 - 70)));
  const int b = static_cast<int>(std::lround(255 - t * (255 - 160)));
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

// The first set with frequencies, whose key shares the keyboard shows.
const CharsetFigures* KeyedSet(const TableStatistics& t) {
  for (const CharsetFigures& set : t.charsets) {
    if (set.frequency) return &set;
  }
  return nullptr;
}

std::string Keyboard(const ReportInput& input) {
  const CharsetFigures* set = KeyedSet(*input.figures);
  if (!set) return "";
  static const char* rows[] = {"`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'", "zxcvbnm,./"};
  static const double indent[] = {0, 1.5, 1.8, 2.3};
  double largest = 0;
  for (const auto& [key, share] : set->frequency->keys) largest = std::max(largest, share);
  auto shareOf = [set](char c) -> double {
    double sum = 0;
    for (const auto& [key, share] : set->frequency->keys) {
      if (key == static_cast<char16_t>(c) ||
          (c >= 'a' && c <= 'z' && key == static_cast<char16_t>(c - 'a' + 'A'))) {
        sum += share;
      }
    }
    return sum;
  };
  const int unit = 46;
  std::string svg = "<svg class=\"keyboard\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(unit * 15) + "\" height=\"" + std::to_string(unit * 4 + 8) +
                    "\" role=\"img\" aria-label=\"key shares of " + Html(input.path) + "\">";
  for (int r = 0; r < 4; ++r) {
    const std::string keys = rows[r];
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const double share = shareOf(keys[k]);
      const double x = (indent[r] / 2 + static_cast<double>(k)) * unit + 2;
      const double y = r * unit + 2;
      const bool dark = largest > 0 && share / largest > 0.55;
      std::string label(1, keys[k]);
      if (label == "<" || label == "&" || label == "'" || label == "\\") label = Html(label);
      svg += "<g><rect x=\"" + Number(x, 1) + "\" y=\"" + Number(y, 1) + "\" width=\"" +
             std::to_string(unit - 4) + "\" height=\"" + std::to_string(unit - 4) +
             "\" rx=\"5\" fill=\"" + Shade(share, largest) + "\" stroke=\"#667\"/>";
      svg += "<text x=\"" + Number(x + 6, 1) + "\" y=\"" + Number(y + 17, 1) + "\" class=\"key" +
             (dark ? " dark" : "") + "\">" + label + "</text>";
      if (share > 0) {
        svg += "<text x=\"" + Number(x + 6, 1) + "\" y=\"" + Number(y + 34, 1) +
               "\" class=\"share" + (dark ? " dark" : "") + "\">" + Number(share * 100, 1) +
               "%</text>";
      }
      svg += "</g>";
    }
  }
  svg += "</svg>";
  return "<figure><figcaption>" + Html(input.path) + " (" + Html(set->name) +
         ", weighted by frequency)</figcaption>" + svg + "</figure>";
}

// Bars side by side: one group per label, one bar per input, each bar's height its value
// against the largest.
struct BarGroup {
  std::string label;
  std::vector<double> values;
  std::vector<std::string> texts;
};

std::string BarChart(const std::vector<BarGroup>& groups, std::size_t inputs,
                     const std::string& caption, double scaleTo = 0) {
  double largest = scaleTo;
  for (const BarGroup& g : groups) {
    for (double v : g.values) largest = std::max(largest, v);
  }
  const int bar = 38, gap = 22, height = 180, top = 20, bottom = 40;
  const int groupWidth = static_cast<int>(inputs) * bar + gap;
  const int width = std::max<int>(static_cast<int>(groups.size()) * groupWidth + 60, 200);
  std::string svg = "<svg class=\"bars\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(width) + "\" height=\"" + std::to_string(height + top + bottom) +
                    "\" role=\"img\" aria-label=\"" + Html(caption) + "\">";
  svg += "<line x1=\"40\" y1=\"" + std::to_string(top + height) + "\" x2=\"" +
         std::to_string(width - 10) + "\" y2=\"" + std::to_string(top + height) +
         "\" stroke=\"#333\"/>";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const int x0 = 40 + static_cast<int>(g) * groupWidth + gap / 2;
    for (std::size_t k = 0; k < groups[g].values.size(); ++k) {
      const double v = groups[g].values[k];
      const double h = largest > 0 ? v / largest * height : 0;
      const int x = x0 + static_cast<int>(k) * bar;
      svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + Number(top + height - h, 1) +
             "\" width=\"" + std::to_string(bar - 3) + "\" height=\"" + Number(h, 1) +
             "\" fill=\"" + InputColour(k) + "\"><title>" + Html(groups[g].texts[k]) +
             "</title></rect>";
      svg += "<text class=\"value\" x=\"" + std::to_string(x + (bar - 3) / 2) + "\" y=\"" +
             Number(top + height - h - 3, 1) + "\" text-anchor=\"middle\">" +
             Html(groups[g].texts[k]) + "</text>";
    }
    svg += "<text class=\"label\" x=\"" +
           std::to_string(x0 + static_cast<int>(groups[g].values.size()) * bar / 2) + "\" y=\"" +
           std::to_string(top + height + 18) + "\" text-anchor=\"middle\">" +
           Html(groups[g].label) + "</text>";
  }
  svg += "</svg>";
  return "<figure><figcaption>" + Html(caption) + "</figcaption>" + svg + "</figure>";
}

std::string Legend(const std::vector<ReportInput>& inputs) {
  std::string out = "<ul class=\"legend\">";
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    out += "<li><span class=\"swatch\" style=\"background:" + std::string(InputColour(k)) +
           "\"></span>" + Html(inputs[k].path) +
           (inputs[k].name.empty() ? "" : " (" + Html(inputs[k].name) + ")") + "</li>";
  }
  return out + "</ul>";
}

const char* kStyle =
    "body{font-family:sans-serif;margin:24px;color:#222;background:#fff}"
    "h1{font-size:22px}h2{font-size:18px;margin-top:28px;border-bottom:1px solid #ccc}"
    "figure{display:inline-block;margin:8px 24px 8px 0;vertical-align:top}"
    "figcaption{font-size:13px;color:#444;margin-bottom:4px}"
    ".key{font-size:14px;fill:#223}.share{font-size:11px;fill:#334}.dark{fill:#fff}"
    ".value{font-size:10px;fill:#333}.label{font-size:12px;fill:#222}"
    ".legend{list-style:none;padding:0}.legend li{margin:2px 0;font-size:14px}"
    ".swatch{display:inline-block;width:12px;height:12px;margin-right:6px}"
    "table{border-collapse:collapse;font-size:13px}"
    "td,th{border:1px solid #ccc;padding:3px 8px}tbody "
    "th{text-align:left;font-weight:normal}td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "tr.heading th{background:#eef;text-align:left}.note{color:#555;font-size:13px}";

}  // namespace

std::string ReportPage(const std::vector<ReportInput>& inputs, const ReportTexts& texts) {
  std::vector<TableStatistics> figures;
  figures.reserve(inputs.size());
  for (const ReportInput& input : inputs) figures.push_back(*input.figures);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'unsafe-inline'\"><title>" +
      Html(texts.title) + "</title><style>" + std::string(kStyle) + "</style></head><body><h1>" +
      Html(texts.title) + "</h1>" + Legend(inputs);
  if (inputs.empty()) return page + "</body></html>\n";
  const bool withFrequencies = figures.front().withFrequencies;

  page += "<h2>Keys</h2>";
  if (withFrequencies) {
    for (const ReportInput& input : inputs) page += Keyboard(input);
  } else {
    page += "<p class=\"note\">With " + Html(texts.frequenciesFrom) +
            " each key is shaded by its share of the keystrokes.</p>";
  }

  page += "<h2>Code lengths</h2>";
  {
    std::vector<std::size_t> lengths;
    for (const TableStatistics& t : figures) {
      for (const auto& [length, n] : t.codeLengths) lengths.push_back(length);
    }
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::vector<BarGroup> groups;
    for (const std::size_t length : lengths) {
      BarGroup g{std::to_string(length), {}, {}};
      for (const TableStatistics& t : figures) {
        const auto found = t.codeLengths.find(length);
        const std::size_t n = found == t.codeLengths.end() ? 0 : found->second;
        g.values.push_back(static_cast<double>(n));
        g.texts.push_back(std::to_string(n));
      }
      groups.push_back(std::move(g));
    }
    page += BarChart(groups, inputs.size(), "entries per code length");
  }

  page += "<h2>Character sets</h2>";
  const Figure* const kSetBars[] = {&FigureNamed("covered"), &FigureNamed("duplicates"),
                                    &FigureNamed("notFirst")};
  for (std::size_t s = 0; s < figures.front().charsets.size(); ++s) {
    const std::string& name = figures.front().charsets[s].name;
    std::vector<BarGroup> groups;
    for (const Figure* bar : kSetBars) {
      BarGroup g{std::string(bar->label), {}, {}};
      for (const TableStatistics& t : figures) {
        const std::uint64_t n = bar->value(t, s).count;
        g.values.push_back(static_cast<double>(n));
        g.texts.push_back(std::to_string(n));
      }
      groups.push_back(std::move(g));
    }
    page +=
        BarChart(groups, inputs.size(),
                 name + " (" + std::to_string(figures.front().charsets[s].size) + " characters)",
                 static_cast<double>(figures.front().charsets[s].size));
  }

  if (withFrequencies) {
    page += "<h2>Typing</h2>";
    // One chart per figure, one group of bars per set.
    for (const Figure* chart : {&FigureNamed("selectionRate"), &FigureNamed("keysPerCharacter")}) {
      std::vector<BarGroup> groups;
      for (std::size_t s = 0; s < figures.front().charsets.size(); ++s) {
        BarGroup g{figures.front().charsets[s].name, {}, {}};
        for (const TableStatistics& t : figures) {
          const std::optional<double> value = chart->value(t, s).fraction;
          g.values.push_back(value.value_or(0));
          g.texts.push_back(FractionText(value));
        }
        groups.push_back(std::move(g));
      }
      page += BarChart(groups, inputs.size(), std::string(chart->label));
    }
  }

  page += "<h2>Figures</h2><table><thead><tr><th></th>";
  for (const ReportInput& input : inputs) page += "<th>" + Html(input.path) + "</th>";
  page += "</tr></thead><tbody>";
  for (const FigureRow& row : FigureRows(figures)) {
    if (row.heading) {
      page += "<tr class=\"heading\"><th colspan=\"" + std::to_string(inputs.size() + 1) + "\">" +
              Html(row.label) + "</th></tr>";
      continue;
    }
    page += "<tr><th>" + Html(row.label) + "</th>";
    for (std::size_t k = 0; k < row.values.size(); ++k) {
      page += "<td class=\"n\" data-key=\"" + Html(row.key) + "\" data-input=\"" +
              std::to_string(k) + "\">" + Html(row.values[k]) + "</td>";
    }
    page += "</tr>";
  }
  page += "</tbody></table><p class=\"note\">Rates and shares are fractions; " +
          Html(texts.definitionsIn) + " defines every figure.</p></body></html>\n";
  return page;
}

}  // namespace mbgen
