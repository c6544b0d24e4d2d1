// The page's server (hosts/web/serve.mjs) under requests no URL can be made of: each is answered
// 400 and the server goes on serving the page. It listens on 127.0.0.1 at a port of its choice.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/platform_test_support.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using pk_test::Child;
using pk_test::TempFolder;
using pk_test::test_env;

std::optional<fs::path> on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path == nullptr ? "" : path;
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// The port from the server's "serving DIR at http://127.0.0.1:PORT/" line, waiting up to 10 s.
int port_announced(const fs::path& output, Child& server) {
  const std::string marker = "at http://127.0.0.1:";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && server.running()) {
    const std::string text = vpc::testing::read_file(output);
    const size_t at = text.find(marker);
    if (at != std::string::npos && text.find('/', at + marker.size()) != std::string::npos) {
      return std::stoi(text.substr(at + marker.size()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// The whole answer to one raw request, read until the server closes (5 s at most a read).
std::string answer_to(int port, const std::string& request) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return "no socket";
  const timeval limit{5, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char chunk[4096];
    for (ssize_t n; (n = ::recv(socket, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, n);
  }
  ::close(socket);
  return answer;
}

std::string status_line(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

std::string get(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

TEST(PageServer, ARequestThatIsNoURLIsRefusedAndTheServerGoesOn) {
  const std::optional<fs::path> node = on_path("node");
  if (!node) GTEST_SKIP() << "node is not installed (scripts/install-deps web installs it)";
  const TempFolder folder;
  const fs::path site = folder / "site";
  fs::create_directory(site);
  vpc::testing::write_file(site / "index.html", "<p>page</p>\n");
  const fs::path output = folder / "server.txt";
  Child server(
      {node->string(), (fs::path(test_env("PK_SOURCE_DIR")) / "hosts/web/serve.mjs").string(),
       site.string(), "0"},
      output);
  const int port = port_announced(output, server);
  ASSERT_NE(port, 0) << vpc::testing::read_file(output);

  for (const char* target : {"//[", "http://[", "//%zz", "http://x:99999/"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(status_line(answer_to(port, get(target))), "HTTP/1.1 400 Bad Request");
    ASSERT_TRUE(server.running()) << vpc::testing::read_file(output);
  }
  const std::string page = answer_to(port, get("/"));
  EXPECT_EQ(status_line(page), "HTTP/1.1 200 OK");
  EXPECT_NE(page.find("<p>page</p>"), std::string::npos) << page;
  EXPECT_EQ(status_line(answer_to(port, get("/serve.mjs"))), "HTTP/1.1 404 Not Found")
      << "nothing but the page is served";
}

}  // namespace
