#pragma once

#include <functional>
#include <string>

// Names the device file that stands for port number n (the "COM<n>" of the instruments' world), ""
// for none. The program object hands one to the port; tests map numbers to pseudo-terminals.
using TPortResolver = std::function<std::string(int)>;

// The device of port n by `resolver`; an empty resolver is DefaultDeviceForPort.
std::string DeviceForPort(const TPortResolver& resolver, int n);

// <GenericConfigLocation>/thermolog/ports/COM<n> when that entry exists (normally a symlink to a
// device; a link whose target is missing still names the port, so an unplugged adapter is a missing
// port rather than some other device), else BuiltInDeviceForPort(n).
std::string DefaultDeviceForPort(int n);

// COM1-COM16 = /dev/ttyUSB0-15, COM17-COM32 = /dev/ttyACM0-15, COM33-COM64 = /dev/ttyS0-31, else "".
std::string BuiltInDeviceForPort(int n);

// The folder that holds the user's COM<n> entries: <GenericConfigLocation>/thermolog/ports.
std::string PortLinkFolder();
