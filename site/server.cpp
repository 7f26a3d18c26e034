// The maker's web server: the banner pages, the help page, the product page and the
// home page, each served from one HTML file of the pages folder.
//
//   zoq_site [--host ADDR] [--port N] [--pages DIR]
//
// It prints the port it listens on as the first line of its output (useful with
// --port 0, which takes any free port) and serves until it is stopped. In a page file,
// "{{site}}" stands for this server's own address, so the links of a page lead back to
// the server that gave it out, whatever its port.
#include <httplib.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct Page {
  const char* path;
  const char* file;
};

// Every address the tool reaches, and the file in the pages folder that answers it.
constexpr Page kPages[] = {
    {"/", "index.html"},
    {"/gg/bp/first/", "banner-first.html"},
    {"/gg/bp/now/", "banner-now.html"},
    {"/gg/bp/next/", "banner-next.html"},
    {"/demo/vuduviduzodo/", "help.html"},
    {"/tr/", "product.html"},
};

constexpr int kDefaultPort = 8160;

struct Options {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  std::string pages = ZOQ_SITE_PAGES_DEFAULT;
};

void usage() { std::cerr << "usage: zoq_site [--host ADDR] [--port N] [--pages DIR]\n"; }

bool parsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

bool parseOptions(int argc, char** argv, Options& opts) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) return false;
    std::string_view value = argv[++i];
    if (arg == "--host")
      opts.host = value;
    else if (arg == "--pages")
      opts.pages = value;
    else if (arg == "--port") {
      if (!parsePort(value, opts.port)) return false;
    } else
      return false;
  }
  return !opts.host.empty() && !opts.pages.empty();
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The host the client asked for, when it looks like a host name or address and an
// optional port; the header is the client's text and goes into the page.
bool plainHost(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
  Options opts;
  if (!parseOptions(argc, argv, opts)) {
    usage();
    return 2;
  }

  httplib::Server server;
  int port = opts.port;
  for (const Page& page : kPages) {
    // The file is read at every request, so an edited page shows without a restart.
    const std::string file = opts.pages + "/" + page.file;
    server.Get(page.path, [file, &opts, &port](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      if (!readFile(file, body)) {
        // Answered like an unknown address, so a banner strip showing it is put away.
        res.status = 404;
        return;
      }
      const std::string host = req.get_header_value("Host");
      replaceAll(body, "{{site}}",
                 "http://" + (plainHost(host) ? host : opts.host + ":" + std::to_string(port)));
      res.set_header("Cache-Control", "no-store");
      res.set_content(body, "text/html; charset=utf-8");
    });
    // The same address written without its closing "/" leads to it.
    const std::string bare(page.path, std::string_view(page.path).size() - 1);
    if (!bare.empty())
      server.Get(bare, [target = std::string(page.path)](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target, 301);
      });
  }
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 404)
      res.set_content(
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>404</title></head>"
          "<body><h1>404 Not Found</h1></body></html>",
          "text/html; charset=utf-8");
  });

  if (port == 0) {
    port = server.bind_to_any_port(opts.host);
    if (port < 0) port = 0;
  } else if (!server.bind_to_port(opts.host, port)) {
    port = 0;
  }
  if (port == 0) {
    std::cerr << "zoq_site: cannot listen on " << opts.host << ":" << opts.port << "\n";
    return 1;
  }
  std::cout << port << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
