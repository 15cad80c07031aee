#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dmtest {

// A small HTTP/1.0 server on 127.0.0.1 (a free port) for download tests. Each path answers with a
// status and a body, or never answers.
class LocalHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        bool neverAnswer = false;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void route(const std::string& path, Route answer);
    std::string url(const std::string& path) const;

private:
    void serve();
    void answer(int client);

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::vector<int> m_held;
    std::thread m_thread;
};

} // namespace dmtest
