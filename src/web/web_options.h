#pragma once

#include <string>

// Where the live view listens, from THERMOLOG_WEB=[ADDRESS:]PORT and THERMOLOG_WEB_TOKEN.
struct TWebOptions {
  bool Enabled = false;               // THERMOLOG_WEB was set
  std::string Address = "127.0.0.1";  // an IPv4 address, a host name or an IPv6 address (no brackets)
  int Port = 0;                       // 0: any free port
  std::string Token;                  // empty: no token asked for
};

// The options, or the reason they cannot be used (Error not empty).
struct TWebOptionsRead {
  TWebOptions Options;
  std::string Error;
};

// Reads the two variables' values; a null `web` leaves the view off (the token is then not looked at).
TWebOptionsRead ParseWebOptions(const char* web, const char* token);

// Whether only this computer can reach `address` (127.0.0.0/8, ::1, localhost).
bool IsLoopbackAddress(const std::string& address);
