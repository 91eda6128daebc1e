// The socket address of an IP literal and a port, for the platform files that connect to a
// board's port: the BSD socket structures and inet_pton are the same on POSIX and in Winsock.
// Included after the system's own socket headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace doorutil::platform {

struct SocketAddress {
  sockaddr_storage storage{};
  int size = 0;
  int family() const { return storage.ss_family; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// `address` (IPv4, or IPv6 without its brackets) and `port`; nothing where it is no literal.
inline std::optional<SocketAddress> socket_address(const std::string& address, bool ipv6,
                                                   int port) {
  SocketAddress a;
  const auto net_port = htons(static_cast<std::uint16_t>(port));
  if (ipv6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = net_port;
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) != 1) return std::nullopt;
    a.size = static_cast<int>(sizeof *v6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
    v4->sin_family = AF_INET;
    v4->sin_port = net_port;
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) != 1) return std::nullopt;
    a.size = static_cast<int>(sizeof *v4);
  }
  return a;
}

}  // namespace doorutil::platform
