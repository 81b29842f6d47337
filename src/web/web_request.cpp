/*
 * Decides what the server does with a request from its already parsed parts: either a status with
 * a text, or a route, which for page paths comes with the file. The checks run in a fixed order
 * (method, body, header size, token, path), so a request without the token gets 401 whatever its
 * path. Helpers here read the /api/series query, compare secrets byte by byte, and choose a
 * Content-Type by suffix.
 */
#include "web/web_request.h"

#include <algorithm>
#include <charconv>

namespace {

TWebDecision Refuse(int status, std::string text) {
  TWebDecision d;
  d.Status = status;
  d.Text = std::move(text);
  return d;
}

bool Authorized(const TWebRequest& r, const std::string& token) {
  constexpr std::string_view kBearer = "Bearer ";
  // The scheme must be exactly "Bearer " followed by at least one byte. Otherwise the token in the
  // query is tried, and only when it is given exactly once.
  if (r.Authorization.size() > kBearer.size() && r.Authorization.substr(0, kBearer.size()) == kBearer &&
      SameSecret(token, r.Authorization.substr(kBearer.size())))
    return true;
  if (!r.Query) return false;
  const auto [first, last] = r.Query->equal_range("token");
  return std::distance(first, last) == 1 && SameSecret(token, first->second);
}

const TPageFile* FindPageFile(std::string_view path) {
  // The root names the index page. Every other path must match a file's path exactly.
  if (path == "/") path = "/index.html";
  for (const TPageFile& f : PageFiles())
    if (f.Path == path) return &f;
  return nullptr;
}

// The one value of `name`: nullopt when absent; empty Error and the text otherwise.
std::optional<std::string> OneValue(const std::multimap<std::string, std::string>& q, const std::string& name,
                                    std::string& error) {
  const auto [first, last] = q.equal_range(name);
  if (first == last) return std::nullopt;
  // A repeated name sets error but still returns the first value, so callers must check error
  // before using the value.
  if (std::next(first) != last) error = "\"" + name + "\" is given more than once";
  return first->second;
}

template <typename T>
bool ReadInteger(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars fails on an out-of-range number, and ptr must reach the end: "10x" and "+5" are
  // refused, while "-5" is read.
  return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

bool SameSecret(std::string_view expected, std::string_view given) {
  // Every byte of the longer one is looked at, whatever matched before.
  const std::size_t n = std::max(expected.size(), given.size());
  // Differing lengths count as a difference from the start, and the shorter string reads as zeros
  // past its end. For expected "abc" and given "ab", differ = 1 | ('c' ^ 0). An empty expected
  // secret never matches.
  unsigned char differ = expected.size() == given.size() ? 0 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0;
    const unsigned char b = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    differ |= a ^ b;
  }
  return differ == 0 && !expected.empty();
}

TWebDecision DecideRequest(const TWebRequest& r, const TWebRequestLimits& limits) {
  if (r.Method != "GET" && r.Method != "HEAD") return Refuse(405, "Only GET and HEAD are served here.\n");
  if (r.HasBody) return Refuse(413, "A request here carries no body.\n");
  if (r.HeaderBytes > limits.MaxHeaderBytes)
    return Refuse(431, "The request's header lines are longer than " + std::to_string(limits.MaxHeaderBytes) +
                           " bytes together.\n");
  if (!limits.Token.empty() && !Authorized(r, limits.Token))
    return Refuse(401, "A token is needed: the header \"Authorization: Bearer TOKEN\" or ?token=TOKEN.\n");
  const std::string_view path = r.Target.substr(0, r.Target.find('?'));
  // Names are fixed and plain: an encoded or relative path names nothing here.
  const bool plain = path.find('%') == std::string_view::npos && path.find("..") == std::string_view::npos;
  TWebDecision d;
  if (!plain) {
  } else if (path == "/api/state") {
    d.Route = TWebRoute::State;
  } else if (path == "/api/series") {
    d.Route = TWebRoute::Series;
  } else if (path == "/events") {
    d.Route = TWebRoute::Events;
  } else if (path == "/metrics") {
    d.Route = TWebRoute::Metrics;
  } else if ((d.File = FindPageFile(path))) {
    d.Route = TWebRoute::Page;
  }
  if (d.Route == TWebRoute::Refused) return Refuse(404, "Nothing is served at this path.\n");
  return d;
}

TSeriesQueryRead ReadSeriesQuery(const std::multimap<std::string, std::string>& q) {
  TSeriesQueryRead r;
  for (const char* name : {"from", "to"}) {
    const std::optional<std::string> text = OneValue(q, name, r.Error);
    if (!r.Error.empty()) return r;
    if (!text) continue;
    std::int64_t ms = 0;
    if (!ReadInteger(*text, ms)) {
      r.Error = std::string(1, '"').append(name).append(
          "\" must be a whole number of milliseconds since 1970, not \"");
      r.Error.append(*text).append(1, '"');
      return r;
    }
    (name[0] == 'f' ? r.Query.FromMs : r.Query.ToMs) = ms;
  }
  // Equal bounds pass, because only a from that is strictly later than to is refused.
  if (r.Query.FromMs && r.Query.ToMs && *r.Query.FromMs > *r.Query.ToMs) {
    r.Error = "\"from\" is after \"to\"";
    return r;
  }
  const std::optional<std::string> width = OneValue(q, "width", r.Error);
  if (!r.Error.empty()) return r;
  if (width) {
    int n = 0;
    // "0", "4001" and "12px" all fail here. A width that is absent keeps TSeriesQuery's default of
    // 1000.
    if (!ReadInteger(*width, n) || n < 1 || n > 4000) {
      r.Error = "\"width\" must be a whole number from 1 to 4000, not \"" + *width + "\"";
      return r;
    }
    r.Query.Width = n;
  }
  return r;
}

std::string ContentTypeOf(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},
      {".woff2", "font/woff2"},
  };
  for (const auto& [ext, type] : kTypes)
    if (path.size() > ext.size() && path.substr(path.size() - ext.size()) == ext) return std::string(type);
  return "application/octet-stream";
}
