// The real music daemon for end-to-end tests: Debian's /usr/bin/mpd started
// in the foreground on a free port of 127.0.0.1, with its configuration,
// database, state, pid and log files and its playlist folder in a temporary
// directory of its own, a null audio output with a software mixer, and no
// automatic rescans. The constructor returns once the daemon answers and has
// finished its first scan (it throws std::runtime_error when it cannot start).
// The destructor stops it and removes the directory; if the test program dies,
// the daemon gets SIGTERM too (make it on a thread that outlives it, such as
// the test's main thread).
//
// The shared test library (testLibraryDir) is made once by scripts/make-library
// and lists its songs in manifest.tsv; tests must not change it. Pass a folder
// of your own to the constructor for a library a test may change.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// One song of a generated library, as its manifest.tsv lists it (tags empty when untagged).
struct LibrarySong {
  std::string path;  // relative to the music folder
  std::string artist;
  std::string album;
  std::string title;
  std::string genre;
  std::string track;
  std::string date;
  int seconds = 0;
};

class MpdDaemon {
 public:
  // extraConfig: lines added to the daemon's configuration (such as a
  // "max_playlist_length").
  explicit MpdDaemon(std::string musicDir = testLibraryDir(), std::string extraConfig = "");
  ~MpdDaemon();
  MpdDaemon(const MpdDaemon&) = delete;
  MpdDaemon& operator=(const MpdDaemon&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& musicDir() const { return musicDir_; }
  const std::string& dir() const { return dir_; }  // the daemon's own temporary directory
  std::string playlistDir() const { return dir_ + "/playlists"; }
  std::string configPath() const { return dir_ + "/mpd.conf"; }
  std::string logText() const;

  // Stops the daemon by its PID (SIGTERM) and waits until it is gone. Idempotent.
  void stop();
  // Waits until the daemon has exited by itself (after "kill"); false on time-out.
  bool waitForExit(int timeoutMs);
  bool running();

  // The shared test library, made on first use (safe across parallel test programs).
  static std::string testLibraryDir();
  // The songs of a library made by scripts/make-library, in manifest order.
  static std::vector<LibrarySong> librarySongs(const std::string& dir);
  // Runs scripts/make-library DIR with its options ("", "--count N" or "--demo").
  static void makeLibrary(const std::string& dir, const std::string& options);
  // Writes one second of silence as the FLAC file `path` (its folder made)
  // with a TITLE tag of any length; throws when sox, flac or metaflac fail.
  static void makeTitledFlac(const std::string& path, const std::string& title);

 private:
  bool startOnce(std::string* failure);
  bool waitUntilReady(std::string* failure);
  void writeConfig() const;

  std::string musicDir_;
  std::string extraConfig_;
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};
