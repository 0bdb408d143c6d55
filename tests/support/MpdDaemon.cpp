/*
 * Starts a real mpd as a child process in a fresh directory under /tmp, waits until it has scanned
 * its music, and ends it again; it also builds FLAC libraries for the tests. The constructor
 * drives startOnce, which picks a port, writes the configuration, forks and then polls in
 * waitUntilReady over a client connection. pid_ is the state shared by the process methods: it is
 * above 0 only while a child is still to be reaped, and whichever method reaps it sets it to -1.
 */
#include "support/MpdDaemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "mpdclient/MpdClient.h"
#include "support/ChildProcess.h"
#include "support/RunLayout.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Wraps text in single quotes for the shell; a quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// Gives waitUntilReady the song total to expect. The match on .flac is exact in case, and a folder
// that cannot be opened counts as 0.
int countSongs(const std::string& musicDir) {
  int count = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(musicDir, error); !error && it != fs::end(it);
       it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".flac") ++count;
  }
  return count;
}

}  // namespace

MpdDaemon::MpdDaemon(std::string musicDir, std::string extraConfig)
    : musicDir_(fs::absolute(musicDir).string()), extraConfig_(std::move(extraConfig)) {
  char pattern[] = "/tmp/tarvu-mpd-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("MpdDaemon: cannot make a temporary directory");
  dir_ = pattern;
  fs::create_directory(playlistDir());
  std::string failure;
  // Each attempt picks a new port, since another process may take the chosen one before mpd binds
  // it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (startOnce(&failure)) return;
  }
  stop();
  // The destructor does not run when a constructor throws, so the directory is removed here, after
  // its log has been read.
  std::string log = logText();
  fs::remove_all(dir_);
  throw std::runtime_error("MpdDaemon: " + failure + "\n" + log);
}

MpdDaemon::~MpdDaemon() {
  stop();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void MpdDaemon::writeConfig() const {
  std::ofstream config(configPath());
  config << "music_directory \"" << musicDir_ << "\"\n"
         << "playlist_directory \"" << playlistDir() << "\"\n"
         << "db_file \"" << dir_ << "/database\"\n"
         << "log_file \"" << dir_ << "/log\"\n"
         << "pid_file \"" << dir_ << "/pid\"\n"
         << "state_file \"" << dir_ << "/state\"\n"
         << "bind_to_address \"127.0.0.1\"\n"
         << "port \"" << port_ << "\"\n"
         << "zeroconf_enabled \"no\"\n"
         << "auto_update \"no\"\n"
         << "audio_output {\n  type \"null\"\n  name \"null\"\n  mixer_type \"software\"\n}\n"
         << "decoder {\n  plugin \"wildmidi\"\n  enabled \"no\"\n}\n"
         << extraConfig_;
}

bool MpdDaemon::startOnce(std::string* failure) {
  port_ = freeLoopbackPort();
  writeConfig();
  std::string outPath = dir_ + "/mpd.out";
  std::string config = configPath();
  pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) {
    *failure = "fork failed";
    return false;
  }
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test program
    // The death signal covers only a parent that dies after the prctl call; if it died earlier,
    // the child already has another parent and leaves here.
    if (getppid() != parent) _exit(1);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    execl("/usr/bin/mpd", "mpd", "--no-daemon", config.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves without running the exit handlers or flushing
    // the stdio buffers copied from the test program.
    _exit(127);
  }
  pid_ = child;
  if (waitUntilReady(failure)) return true;
  stop();
  return false;
}

bool MpdDaemon::waitUntilReady(std::string* failure) {
  const int songsExpected = countSongs(musicDir_);
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *failure = "the daemon exited at start";
      return false;
    }
    MpdConnection* conn = linkOpen("127.0.0.1", port_, 1.0f);
    bool ready = false;
    if (conn->errorKind == 0) {
      reqStatus(conn);
      MpdStatus* state = linkReadStatus(conn);
      linkFinish(conn);
      reqStats(conn);
      MpdStats* stats = linkReadStats(conn);
      linkFinish(conn);
      // That no update is running is not enough, as this may also be so before the scan: with 12
      // .flac files, a total of 7 keeps the loop polling until it reads 12 or the 20 s have
      // passed. An empty folder expects 0.
      ready = state && stats && state->updatingDb == 0 && stats->songs == songsExpected;
      statusFree(state);
      statsFree(stats);
    }
    linkClose(conn);
    if (ready) return true;
    sleepMs(20);
  }
  *failure = "the daemon did not become ready with its first scan";
  return false;
}

void MpdDaemon::stop() {
  // Besides making a second call harmless, this keeps -1 away from kill, which would signal every
  // process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    sleepMs(10);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool MpdDaemon::waitForExit(int timeoutMs) {
  if (pid_ <= 0) return true;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    sleepMs(10);
  } while (Clock::now() < deadline);
  return false;
}

bool MpdDaemon::running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

std::string MpdDaemon::logText() const {
  std::ostringstream text;
  for (const char* name : {"/log", "/mpd.out"}) {
    std::ifstream file(dir_ + name);
    text << file.rdbuf();
  }
  return text.str();
}

void MpdDaemon::makeLibrary(const std::string& dir, const std::string& options) {
  // Test programs run in parallel: one at a time builds a library.
  std::string lockPath = std::string(TARVU_BINARY_DIR) + "/make-library.lock";
  int lock = open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  // Only the script path and the folder are quoted: options must split into words, as --count 500
  // is two arguments.
  std::string command = shellQuote(std::string(TARVU_SOURCE_DIR) + "/scripts/make-library") + " " +
                        shellQuote(dir) + (options.empty() ? "" : " " + options);
  int status = std::system(command.c_str());
  if (lock >= 0) close(lock);
  if (status != 0) throw std::runtime_error("make-library failed: " + command);
}

void MpdDaemon::makeTitledFlac(const std::string& path, const std::string& title) {
  fs::create_directories(fs::path(path).parent_path());
  std::string wav = path + ".wav";
  std::string titleFile = path + ".title";
  std::ofstream(titleFile, std::ios::binary) << title;  // no newline: the tag is the file's bytes
  std::string command = "sox -q -n -r 8000 -c 1 -b 16 " + shellQuote(wav) + " trim 0 1" +
                        " && flac -s -f -o " + shellQuote(path) + " " + shellQuote(wav) +
                        " && metaflac " + shellQuote("--set-tag-from-file=TITLE=" + titleFile) + " " +
                        shellQuote(path);
  int status = std::system(command.c_str());
  // Both helper files go before the status is looked at, so a failed command does not leave them
  // behind either.
  fs::remove(wav);
  fs::remove(titleFile);
  if (status != 0) throw std::runtime_error("cannot make a FLAC file: " + command);
}

std::string MpdDaemon::testLibraryDir() {
  // Runs once per process; should makeLibrary throw, the static stays unset and the next call
  // tries again.
  static const std::string dir = [] {
    std::string path = std::string(TARVU_BINARY_DIR) + "/test-library";
    makeLibrary(path, "");
    return path;
  }();
  return dir;
}

std::vector<LibrarySong> MpdDaemon::librarySongs(const std::string& dir) {
  std::vector<LibrarySong> songs;
  std::ifstream manifest(dir + "/manifest.tsv");
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    std::string field;
    while (std::getline(row, field, '\t')) fields.push_back(field);
    // An empty tag between two tabs still counts as a field, so untagged songs keep all 8; a row
    // with any other number of fields is skipped.
    if (fields.size() != 8) continue;
    songs.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6],
                     std::atoi(fields[7].c_str())});
  }
  return songs;
}
