/*
 * Maps a port number to a device path. A resolver given by the caller wins; otherwise a COM<n>
 * entry in the user's config folder is used; otherwise a fixed numbering over USB, ACM and
 * built-in serial devices applies.
 */
#include "device/port_resolver.h"

#include <QStandardPaths>
#include <filesystem>
#include <utility>

std::string PortLinkFolder() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // With no config location the folder is empty, and DefaultDeviceForPort skips the user's
  // entries.
  if (config.isEmpty()) return {};
  return (config + QStringLiteral("/thermolog/ports")).toStdString();
}

std::string BuiltInDeviceForPort(int n) {
  // For example, port 5 is /dev/ttyUSB4, port 17 is /dev/ttyACM0 and port 40 is /dev/ttyS7.
  if (n >= 1 && n <= 16) return "/dev/ttyUSB" + std::to_string(n - 1);
  if (n >= 17 && n <= 32) return "/dev/ttyACM" + std::to_string(n - 17);
  if (n >= 33 && n <= 64) return "/dev/ttyS" + std::to_string(n - 33);
  return {};
}

std::string DefaultDeviceForPort(int n) {
  const std::string folder = PortLinkFolder();
  if (!folder.empty()) {
    const std::string entry = folder + "/COM" + std::to_string(n);
    // Passing an error_code keeps symlink_status from throwing; a failed lookup counts as no
    // entry.
    std::error_code error;
    // symlink_status: a dangling link still counts as the user's name for this port.
    if (std::filesystem::exists(std::filesystem::symlink_status(entry, error))) return entry;
  }
  return BuiltInDeviceForPort(n);
}

std::string DeviceForPort(const TPortResolver& resolver, int n) {
  return resolver ? resolver(n) : DefaultDeviceForPort(n);
}
