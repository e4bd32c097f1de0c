/*
 * Splits key=value text into name and value pairs and converts single values to bool, float or
 * int. The splitting works on views into the caller's text, and strings are copied only for pairs
 * that are kept. Lines that don't fit are skipped silently, while the value parsers report failure
 * through `error`, which they leave alone on success.
 */
#include "game/ads/core/KeyValueText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace zor::ad {

namespace {
// The views point into `text`, so it must outlive them. "a\r\n\r\nb" gives "a" and "b"; a final
// "\r" with no "\n" after it stays in the last line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    size_t stop = end;
    // "\r\n" is one separator; a lone "\r" stays part of the line.
    if (nl != std::string_view::npos && stop > start && text[stop - 1] == '\r') --stop;
    if (stop > start) lines.push_back(text.substr(start, stop - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Folds ASCII letters only, so the result doesn't depend on the locale.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string quoted(std::string_view v) {
  return "\"" + std::string(v) + "\"";
}
}  // namespace

std::vector<std::pair<std::string, std::string>> ParseKeyValueText(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::unordered_set<std::string_view> seen;
  for (std::string_view line : splitLines(text)) {
    if (line.find('=') == std::string_view::npos) continue;
    std::string_view pieces[2];
    size_t count = 0;
    size_t start = 0;
    // Runs until a third non-empty piece proves the line unfit. "=a==b=" yields a and b and is
    // kept, "a=b=c" reaches three, and "a=" stays at one.
    while (count <= 2) {
      size_t eq = line.find('=', start);
      std::string_view piece =
          line.substr(start, eq == std::string_view::npos ? std::string_view::npos : eq - start);
      if (!piece.empty()) {
        if (count < 2) pieces[count] = piece;
        ++count;
      }
      if (eq == std::string_view::npos) break;
      start = eq + 1;
    }
    if (count != 2) continue;
    // Comes after the count check, so a rejected line doesn't claim its name: "a=" followed by
    // "a=1" still gives 1.
    if (!seen.insert(pieces[0]).second) continue;
    pairs.emplace_back(std::string(pieces[0]), std::string(pieces[1]));
  }
  return pairs;
}

std::optional<bool> ParseBoolValue(std::string_view value, std::string& error) {
  if (equalsIgnoreCase(value, "true")) return true;
  if (equalsIgnoreCase(value, "false")) return false;
  error = quoted(value) + " is not a valid boolean (true or false)";
  return std::nullopt;
}

std::optional<float> ParseFloatValue(std::string_view value, std::string& error) {
  std::string_view v = value;
  // from_chars accepts a minus sign but no plus, so a leading plus is removed first. The error
  // text still quotes the value as given.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  float out = 0.0f;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, std::chars_format::general);
  // The end check refuses trailing characters, as in "1.5f", and isfinite refuses "inf" and "nan",
  // which from_chars would accept.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(out)) {
    error = quoted(value) + (ec == std::errc::result_out_of_range
                                 ? " is out of the range of a float"
                                 : " is not a valid floating-point number");
    return std::nullopt;
  }
  return out;
}

std::optional<int32_t> ParseIntValue(std::string_view value, std::string& error) {
  std::string_view v = value;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  int32_t out = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, 10);
  // "12abc" stops early and is invalid, while "2147483648" is one past the largest int32_t and
  // gets the range message.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) {
    error = quoted(value) + (ec == std::errc::result_out_of_range
                                 ? " is out of the range of a 32-bit integer"
                                 : " is not a valid integer");
    return std::nullopt;
  }
  return out;
}

}  // namespace zor::ad
