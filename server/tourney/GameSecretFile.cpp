/*
 * Keeps generated game credentials in a JSON file next to the database, reading the file if it
 * exists and otherwise creating it with a new random secret.
 */
#include "tourney/GameSecretFile.h"

#include "tourney/Crypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tourney {

std::string GameSecretFile::pathFor(const std::string& dbPath) {
    return dbPath + ".games.json";
}

GameCredentials GameSecretFile::loadOrCreate(const std::string& path, const std::string& gameId,
                                             bool& created) {
    created = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // Any group or other permission bit, as in mode 0644, brings the file back to owner-only
        // before it is read.
        if ((st.st_mode & 077) != 0) ::chmod(path.c_str(), 0600);
        const Config c = Config::fromJson(Config::readFile(path));
        if (c.games.empty()) throw std::runtime_error(path + " lists no game");
        // Only the first listed game is used, and `gameId` plays no part once the file exists.
        return c.games.front();
    }
    GameCredentials g{gameId, Crypto::randomToken(32)};
    nlohmann::ordered_json j;
    j["games"] =
        nlohmann::ordered_json::array({nlohmann::ordered_json{{"id", g.id}, {"app_secret", g.appSecret}}});
    const std::string text = j.dump(2) + "\n";
    // O_EXCL makes the open fail if the file appeared after the stat, so another process's secret
    // is not overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::fsync(fd);
    ::close(fd);
    // A partly written file is removed, or the next start would try to read it as the credentials.
    if (!ok) {
        ::unlink(path.c_str());
        throw std::runtime_error("cannot write " + path);
    }
    created = true;
    return g;
}

}  // namespace tourney
