// A scripted stand-in for the music daemon on 127.0.0.1, for exact request
// bytes and for faults.
//
// It listens on a free port, runs its own thread and serves any number of
// connections (one after another or at once). Each connection gets the
// greeting, then each request line it sends is logged and answered:
//   - reply(line, bytes) scripts the answer to an exact request line (without
//     its "\n"); several replies for one line are used in order, the last one
//     repeating; unscripted lines get the default reply "OK\n";
//   - lines inside a command list ("command_list_begin" or
//     "command_list_ok_begin" up to "command_list_end") get no answer of their
//     own: the list's one reply is the one scripted for "command_list_end".
// Faults: a greeting of any bytes (a wrong one, or "" for none), the greeting
// split over two packets, a reply after a delay, a reply followed by closing
// the connection (pass part of a reply to close in its middle), a reply that
// never ends (its start, then the same bytes over and over), raw bytes at any
// time, and closing every connection.
// The destructor stops the thread and closes every socket.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// `count` bytes that are no reply: the same pseudo-random binary junk for
// the same seed, newlines among them at random.
std::string junkBytes(size_t count, unsigned seed);

class FakeMpd {
 public:
  explicit FakeMpd(std::string greeting = "OK MPD 0.23.5\n");
  ~FakeMpd();
  FakeMpd(const FakeMpd&) = delete;
  FakeMpd& operator=(const FakeMpd&) = delete;

  int port() const { return port_; }

  // Scripts the reply to one exact request line (no "\n"), sent after delayMs.
  void reply(const std::string& requestLine, const std::string& replyBytes, int delayMs = 0);
  // Sends replyBytes to that line, then closes the connection.
  void replyAndClose(const std::string& requestLine, const std::string& replyBytes);
  // Sends firstBytes to that line, then `repeated` over and over, as fast as
  // the client reads, until the connection closes: a reply without end.
  void floodReply(const std::string& requestLine, const std::string& firstBytes, const std::string& repeated);
  // The answer to unscripted lines ("OK\n" unless changed).
  void setDefaultReply(const std::string& replyBytes);
  // Greeting for connections accepted from now on; "" sends none.
  void setGreeting(const std::string& greeting);
  // Sends the greeting's first firstBytes bytes, then the rest after pauseMs.
  void splitGreeting(size_t firstBytes, int pauseMs);
  // Sends bytes now on the newest open connection.
  void sendRaw(const std::string& bytes);
  // Closes every open connection now.
  void closeConnections();

  // Every request line received, in order, without its "\n".
  std::vector<std::string> requests() const;
  void clearRequests();
  // Waits until at least n lines were received; false on time-out.
  bool waitForRequests(size_t n, int timeoutMs = 2000) const;
  // Connections accepted so far.
  int connectionCount() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Scripted {
    std::string bytes;
    int delayMs;
    bool closeAfter;
    std::string repeated;  // sent without end after bytes; "" for none
  };
  struct Chunk {
    std::string bytes;
    Clock::time_point due;
    bool closeAfter;
    bool endless = false;  // sent over and over, never done
    size_t sent = 0;       // of an endless chunk: bytes of the current round sent
  };
  struct Client {
    int fd;
    std::string input;          // bytes received that do not end a line yet
    std::deque<Chunk> output;   // what is still to be sent, in order
    bool inCommandList = false;
  };

  void run();
  void acceptClient();
  void readFrom(Client& client);
  void answer(Client& client, const std::string& line);
  void queueOutput(Client& client, const std::string& bytes, int delayMs, bool closeAfter, bool endless = false);
  bool flushEndless(Client& client, Chunk& chunk);  // false: the connection is to be closed
  bool flush(Client& client);  // false: the connection is to be closed
  void wake();

  int listenFd_ = -1;
  int port_ = 0;
  int wakePipe_[2] = {-1, -1};
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable requestArrived_;
  bool stopping_ = false;
  std::string greeting_;
  size_t greetingSplit_ = 0;
  int greetingPauseMs_ = 0;
  std::string defaultReply_ = "OK\n";
  std::map<std::string, std::deque<Scripted>> scripts_;
  std::vector<std::string> requests_;
  std::vector<std::string> rawToSend_;
  bool closeRequested_ = false;
  int connections_ = 0;
  std::vector<std::unique_ptr<Client>> clients_;  // touched by the thread only
};
