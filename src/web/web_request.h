#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "web/page_files.h"
#include "web/web_data.h"

// What a request asks for, decided from its method, size, token and path alone.
enum class TWebRoute { Refused, Page, State, Series, Events, Metrics };

struct TWebRequest {
  std::string_view Method;
  std::string_view Target;                               // as sent: path and query, not decoded
  std::size_t HeaderBytes = 0;                           // names and values of all header lines
  bool HasBody = false;                                  // a length above 0 or a transfer coding
  std::string_view Authorization;                        // the header's value
  const std::multimap<std::string, std::string>* Query;  // decoded
};

struct TWebDecision {
  TWebRoute Route = TWebRoute::Refused;
  int Status = 200;
  std::string Text;  // why it was refused, for the answer's body (a refusal ends the connection)
  const TPageFile* File = nullptr;
};

struct TWebRequestLimits {
  std::size_t MaxHeaderBytes = 16 * 1024;
  std::string Token;  // empty: none asked for
};

TWebDecision DecideRequest(const TWebRequest& request, const TWebRequestLimits& limits);

// Whether `given` is `expected`, in a time that does not tell how much of it matched.
bool SameSecret(std::string_view expected, std::string_view given);

// The query of /api/series, or the reason it is malformed.
struct TSeriesQueryRead {
  TSeriesQuery Query;
  std::string Error;
};
TSeriesQueryRead ReadSeriesQuery(const std::multimap<std::string, std::string>& query);

// The Content-Type of a page file, by its extension.
std::string ContentTypeOf(std::string_view path);
