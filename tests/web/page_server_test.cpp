// The page's server (hosts/web/serve.mjs): requests no URL can be made of are answered 400 and
// the server goes on serving the page; a precompressed copy goes out as it is when the browser
// takes its encoding; ETag and Last-Modified revalidate to 304; HEAD answers as GET without the
// body. It listens on 127.0.0.1 at a port of its choice.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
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

// Starts the page's server under node on a temporary site folder and talks to it over plain
// sockets, so that each request goes out byte for byte as written. ServedSite launches the process
// and learns its port from the output file; answer_to sends one request on a new connection, and
// parse splits the reply into what the tests compare. Each test first checks that node can be
// found, because ServedSite uses the path without checking it, and then that the port is not 0.
std::optional<fs::path> on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path == nullptr ? "" : path;
  size_t start = 0;
  // With <= an empty last folder is tried too. For "/a:/b", of length 5, start goes 0, 3, 6 and
  // the loop ends; an unset PATH gives one pass that looks for the bare name in the current
  // folder.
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
    // The file may be read while the server is still writing it, so the port counts only once the
    // slash after it is there; otherwise the first digits of a longer number could be taken for
    // the port.
    if (at != std::string::npos && text.find('/', at + marker.size()) != std::string::npos) {
      return std::stoi(text.substr(at + marker.size()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // 0 stands for no port: the server ended or the time ran out before the line was complete.
  return 0;
}

// The whole answer to one raw request, read until the server closes (5 s at most a read).
std::string answer_to(int port, const std::string& request) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return "no socket";
  // Without a limit, a server that keeps the connection open and sends nothing would hang the
  // test.
  const timeval limit{5, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // MSG_NOSIGNAL turns a connection closed by the server into a failed send instead of a SIGPIPE
  // that would end the test program. A failed connect or a short send leaves the answer empty,
  // which then matches no expected status.
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char chunk[4096];
    // Stops at 0, when the server has closed, and at -1, on a timeout or error; what came before
    // is kept. The requests ask for "Connection: close" so that the end of the answer is the end
    // of the stream.
    for (ssize_t n; (n = ::recv(socket, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, n);
  }
  ::close(socket);
  return answer;
}

std::string status_line(const std::string& answer) {
  // Without a line break the whole text is returned, so "no socket" shows up as it is in a failed
  // comparison.
  return answer.substr(0, answer.find("\r\n"));
}

std::string get(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// An answer taken apart: its status line, its headers (names in lower case) and its body.
struct Answer {
  std::string status;
  std::map<std::string, std::string> headers;
  std::string body;
  // An absent header reads as "", which lets a test expect that no Content-Encoding was sent.
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
  }
};

Answer parse(const std::string& answer) {
  Answer parsed;
  const size_t end = answer.find("\r\n\r\n");
  parsed.status = status_line(answer);
  parsed.body = end == std::string::npos ? "" : answer.substr(end + 4);
  size_t at = answer.find("\r\n");
  // Here at is the line break before a header and end the one after the last header, so the loop
  // stops on reaching end. In "S\r\nA: b\r\n\r\nxy" at starts at 1 and end is 7: the one pass cuts
  // out "A: b", stores a = b and moves at to 7. The body starts at 11.
  while (at != std::string::npos && at < end) {
    const size_t next = answer.find("\r\n", at + 2);
    const std::string line = answer.substr(at + 2, next - at - 2);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      parsed.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    at = next;
  }
  return parsed;
}

std::string request(const std::string& method, const std::string& target,
                    const std::string& headers) {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
         "\r\n";
}

// The server on a site folder, at the port it announced.
class ServedSite {
 public:
  // Port 0 leaves the choice of a free port to the system, which is why the port has to be read
  // from the output. That output goes beside the site folder, not into it, so it is not among the
  // files being served.
  explicit ServedSite(const fs::path& site)
      : server_({on_path("node")->string(),
                 (fs::path(test_env("PK_SOURCE_DIR")) / "hosts/web/serve.mjs").string(),
                 site.string(), "0"},
                site.parent_path() / "server.txt"),
        port_(port_announced(site.parent_path() / "server.txt", server_)) {}
  int port() const { return port_; }
  bool running() { return server_.running(); }

 private:
  // Must stay declared before port_: members are initialised in this order, and finding the port
  // needs the running process.
  Child server_;
  int port_;
};

TEST(PageServer, ARequestThatIsNoURLIsRefusedAndTheServerGoesOn) {
  if (!on_path("node")) GTEST_SKIP() << "node is not installed (scripts/install-deps web)";
  const TempFolder folder;
  const fs::path site = folder / "site";
  fs::create_directory(site);
  vpc::testing::write_file(site / "index.html", "<p>page</p>\n");
  ServedSite server(site);
  const int port = server.port();
  ASSERT_NE(port, 0) << vpc::testing::read_file(folder / "server.txt");

  // None of these parses as a URL: an unclosed bracket, a broken percent escape in the host, a
  // port above 65535.
  for (const char* target : {"//[", "http://[", "//%zz", "http://x:99999/"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(status_line(answer_to(port, get(target))), "HTTP/1.1 400 Bad Request");
    ASSERT_TRUE(server.running()) << vpc::testing::read_file(folder / "server.txt");
  }
  const std::string page = answer_to(port, get("/"));
  EXPECT_EQ(status_line(page), "HTTP/1.1 200 OK");
  EXPECT_NE(page.find("<p>page</p>"), std::string::npos) << page;
  EXPECT_EQ(status_line(answer_to(port, get("/serve.mjs"))), "HTTP/1.1 404 Not Found")
      << "nothing but the page is served";
}

TEST(PageServer, PrecompressedCopiesRevalidationAndHead) {
  if (!on_path("node")) GTEST_SKIP() << "node is not installed (scripts/install-deps web)";
  const TempFolder folder;
  const fs::path site = folder / "site";
  fs::create_directory(site);
  // The copies need not be real compressions: the server sends them as they are.
  const std::string plain = "wasm bytes, plain", brotli = "brotli copy", gzip = "gzip copy";
  vpc::testing::write_file(site / "index.wasm", plain);
  vpc::testing::write_file(site / "index.wasm.br", brotli);
  vpc::testing::write_file(site / "index.wasm.gz", gzip);
  vpc::testing::write_file(site / "icon-32.png", "png");
  vpc::testing::write_file(site / "icon-32.png.gz", "not sent");
  ServedSite server(site);
  ASSERT_NE(server.port(), 0) << vpc::testing::read_file(folder / "server.txt");

  // An empty accept sends no Accept-Encoding header at all, and an empty encoding expects no
  // Content-Encoding in the answer.
  struct Case {
    const char* target;
    const char* accept;
    std::string body;
    const char* encoding;
  };
  // Brotli is expected over gzip even when listed last, and q=0 rules it out although its name is
  // present.
  const Case cases[] = {
      {"/index.wasm", "gzip, deflate, br", brotli, "br"},
      {"/index.wasm", "gzip", gzip, "gzip"},
      {"/index.wasm", "br;q=0, gzip", gzip, "gzip"},
      {"/index.wasm", "", plain, ""},
      {"/icon-32.png", "gzip", "png", ""},  // pictures are sent as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " accepting " + c.accept);
    const std::string accept =
        *c.accept ? std::string("Accept-Encoding: ") + c.accept + "\r\n" : "";
    const Answer got = parse(answer_to(server.port(), request("GET", c.target, accept)));
    EXPECT_EQ(got.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(got.body, c.body);
    EXPECT_EQ(got.header("content-encoding"), c.encoding);
    // The length is that of the copy sent, not of the plain file: 11 for "brotli copy", 17 for the
    // plain text.
    EXPECT_EQ(got.header("content-length"), std::to_string(c.body.size()));
    EXPECT_EQ(got.header("cache-control"), "no-cache");
    // These two stop the test when empty, since the conditional requests below are built from
    // them.
    ASSERT_NE(got.header("etag"), "");
    ASSERT_NE(got.header("last-modified"), "");

    // HEAD must describe the same copy as GET, so its Content-Length is not zero although no body
    // follows.
    const Answer head = parse(answer_to(server.port(), request("HEAD", c.target, accept)));
    EXPECT_EQ(head.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.header("etag"), got.header("etag"));
    EXPECT_EQ(head.header("content-length"), got.header("content-length"));

    // Each validator is sent alone, so both ways to a 304 are checked, and with the same
    // Accept-Encoding, so that it is tried on the copy it came from.
    for (const std::string& condition : {"If-None-Match: " + got.header("etag"),
                                         "If-Modified-Since: " + got.header("last-modified")}) {
      const Answer again =
          parse(answer_to(server.port(), request("GET", c.target, accept + condition + "\r\n")));
      EXPECT_EQ(again.status, "HTTP/1.1 304 Not Modified") << condition;
      EXPECT_EQ(again.body, "");
    }
    // A tag that does not match must bring the full answer again, which shows that the 304 depends
    // on the tag's value.
    const Answer changed = parse(answer_to(
        server.port(), request("GET", c.target, accept + "If-None-Match: \"other\"\r\n")));
    EXPECT_EQ(changed.status, "HTTP/1.1 200 OK");
  }
  EXPECT_EQ(parse(answer_to(server.port(), request("POST", "/index.wasm", ""))).status,
            "HTTP/1.1 405 Method Not Allowed");
}

}  // namespace
