/*
 * Keeps a vault file on disk and swaps in new contents by renaming a finished file over the old
 * one, so that a reader finds the old bytes or the new ones but no mixture. A save runs from the
 * stamp check through encoding, a backup copy and a temporary file read back from disk to the
 * rename, and thins the backups last. Restoring and rewriting end in the same pair of steps,
 * writeNewFile and then replaceFile. The coordinator's lock on the vault's path spans the last
 * stamp check, the rename and the new stamp. Low-level write helpers throw bare errno values,
 * which neueDateiDirekt turns into errors carrying a file name.
 */
#include "VaultCore/VaultStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "VaultCore/KDFProgress.h"
#include "VaultCore/VaultError.h"
#include "plattform/Dateikoordinator.h"
#include "plattform/Uuid.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned fileMode = 0600;
constexpr unsigned folderMode = 0700;

std::string fileName(const fs::path& p) { return p.filename().string(); }

// Only ENOENT counts as "not found"; a refused permission or a folder in the file's place is
// reported as unreadable.
DateiFehler readError(const fs::path& p, int e) {
    return DateiFehler(e == ENOENT ? DateiFehlerFall::nichtGefunden : DateiFehlerFall::nichtLesbar, fileName(p),
                       "gelesen", DateiFehler::grundText(e));
}

// EEXIST gets its own case because O_EXCL and RENAME_NOREPLACE below both report a name already
// taken that way.
DateiFehler writeError(const fs::path& p, int e) {
    return DateiFehler(e == EEXIST ? DateiFehlerFall::existiert : DateiFehlerFall::nichtSchreibbar, fileName(p),
                       "geschrieben", DateiFehler::grundText(e));
}

VaultStore::Stamp stampOf(const struct stat& st) {
    VaultStore::Stamp s;
    s.modified = VaultStore::TimePoint(std::chrono::duration_cast<VaultStore::TimePoint::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    s.size = static_cast<std::int64_t>(st.st_size);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    return s;
}

// Closes the descriptor on every way out, exceptions included. Code that closes it by hand must
// set fd to -1, or the destructor closes the same number again, which another thread may have been
// given meanwhile.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// The stamp comes from the open descriptor; files beyond the cap are refused unread.
VaultStore::ReadResult VaultStore::readFile(const fs::path& p) {
    Fd f;
    f.fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) throw readError(p, errno);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) throw readError(p, errno);
    // open() with O_RDONLY succeeds on a folder, so the case is caught here rather than at the
    // first read.
    if (S_ISDIR(st.st_mode)) throw readError(p, EISDIR);
    if (static_cast<std::uintmax_t>(st.st_size) > VaultStore::maxFileSize) throw VaultError::tooLarge(VaultStore::maxFileSize);
    VaultStore::ReadResult r;
    // Taken before the first read: if the file changes while it is being read, the result still
    // carries the earlier stamp, and a later comparison can notice the change.
    r.stamp = stampOf(st);
    // Room for the read that finds the end, so that the buffer is not moved
    // (and held twice) just to learn that nothing follows.
    r.bytes.reserve(static_cast<std::size_t>(st.st_size) + 65536);
    r.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        if (done == r.bytes.size()) {
            // The file may have grown since fstat; read on in pieces up to the cap.
            r.bytes.resize(done + 65536);
        }
        // A read may deliver less than asked for; the loop goes on until read gives 0. A file of
        // 100000 bytes fills the buffer, which then grows to 165536 within the reserve, and the
        // next read finds the end.
        const ssize_t n = ::read(f.fd, r.bytes.data() + done, r.bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw readError(p, errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        // The check after fstat covers only the size at that moment; a file that keeps growing is
        // stopped here.
        if (done > VaultStore::maxFileSize) throw VaultError::tooLarge(VaultStore::maxFileSize);
    }
    // Cuts off the unused rest of the last 65536-byte extension.
    r.bytes.resize(done);
    return r;
}

namespace {

// Continues after short writes and interrupted calls. Errors leave as a plain int because the path
// is not known here; the caller must catch it as neueDateiDirekt does.
void writeAll(int fd, ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw errno;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Writes and syncs a file that must not exist yet, under the name given;
// `fill` writes its bytes (throwing an errno value on failure).
void neueDateiDirekt(const fs::path& p, const std::function<void(int)>& fill) {
    Fd f;
    // O_EXCL refuses a name that exists, even as a symbolic link. A failure here must not unlink
    // anything, since the file would belong to someone else; that is why `fail` comes only
    // afterwards.
    f.fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode);
    if (f.fd < 0) throw writeError(p, errno);
    // Takes the errno value as an argument, because close and unlink may overwrite errno before
    // the error is built.
    auto fail = [&](int e) {
        ::close(f.fd);
        f.fd = -1;
        ::unlink(p.c_str());
        return writeError(p, e);
    };
    // The umask may have taken bits away; never more than 0600 in any case.
    if (::fchmod(f.fd, fileMode) != 0) throw fail(errno);
    // An int is a write error and gets this file's name. Other exceptions pass unchanged after the
    // clean-up, so that a read error thrown by copyToNewFile keeps the name of its source.
    try {
        fill(f.fd);
    } catch (const int e) {
        throw fail(e);
    } catch (...) {
        ::close(f.fd);
        f.fd = -1;
        ::unlink(p.c_str());
        throw;
    }
    // The bytes must be on disk before the caller renames the file; otherwise a power failure
    // could leave the final name pointing to incomplete contents.
    if (::fsync(f.fd) != 0) throw fail(errno);
    // The descriptor is taken out of `f` first, so that it is closed once only. The result of
    // close counts, because some file systems report a late write error there.
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(p.c_str());
        throw writeError(p, e);
    }
}

}  // namespace

// A killed write must never leave a cut file under the final name (a backup that no longer
// opens): the bytes go to a hidden file beside it, which is then moved into place without
// replacing anything.
void VaultStore::writeNewFile(const fs::path& p, ByteView bytes) {
    writeNewFile(p, [&](int fd) { writeAll(fd, bytes); });
}

// A copy in pieces: a large vault is not held in memory to be backed up.
void VaultStore::copyToNewFile(const fs::path& from, const fs::path& to) {
    // The source is opened before the target is begun, so a missing source creates no file.
    Fd source;
    source.fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source.fd < 0) throw readError(from, errno);
    writeNewFile(to, [&](int fd) {
        std::vector<std::uint8_t> piece(std::size_t{1} << 20);
        for (;;) {
            const ssize_t n = ::read(source.fd, piece.data(), piece.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                // Not an int, so it goes through the general handler of neueDateiDirekt, which
                // deletes the partial copy and passes the error on.
                throw readError(from, errno);
            }
            if (n == 0) break;
            writeAll(fd, ByteView(piece).first(static_cast<std::size_t>(n)));
        }
    });
}

void VaultStore::writeNewFile(const fs::path& p, const std::function<void(int)>& fill) {
    // The temporary file lies in the target's folder because a rename works only within one file
    // system. The fresh Uuid keeps parallel writers from meeting under one name.
    const fs::path temp = p.parent_path() / ("." + p.filename().string() + "-" + Uuid::neu() + ".tmp");
    neueDateiDirekt(temp, fill);
    // The existence check and the move are one step in the kernel. A check beforehand followed by
    // a plain rename could replace a file that appeared in between.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, p.c_str(), RENAME_NOREPLACE) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        throw writeError(p, e);
    }
    // Syncing the folder makes the new name itself durable. By now the file is complete and in
    // place, so a failure here is not reported.
    const int fd = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Expects `from` to be synced already, as writeNewFile leaves it, and to lie in the same file
// system as `to`.
void replaceFile(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw writeError(to, errno);
    syncFolder(to.parent_path());
}

}  // namespace

void VaultStore::createFolders(const fs::path& folder, unsigned mode) {
    fs::path current;
    // Walks the path from its root: "/a/b" gives "/", which is skipped, then "/a" and "/a/b". The
    // chmod after a successful mkdir undoes what the umask took away; folders that already existed
    // keep their mode.
    for (const fs::path& part : folder) {
        current /= part;
        if (current.empty() || current == current.root_path()) continue;
        if (::mkdir(current.c_str(), static_cast<mode_t>(mode)) == 0) {
            ::chmod(current.c_str(), static_cast<mode_t>(mode));
            continue;
        }
        const int e = errno;
        struct stat st {};
        // EEXIST also comes when a file has the name, so the type decides. stat follows links,
        // hence a link to a folder is accepted; a file in the way is reported as ENOTDIR.
        if (e == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, fileName(current), "angelegt",
                          DateiFehler::grundText(e == EEXIST ? ENOTDIR : e));
    }
}

namespace {

// For clean-up and thinning, where a failed deletion must not hide the real error or fail a
// finished save.
void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// Reads exactly `count` digits without checking the length of `t`; parseStampText has done that
// before. After false, `out` holds only a partial value.
bool digits(std::string_view t, std::size_t pos, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        out = out * 10 + (t[i] - '0');
    }
    return true;
}

// Local calendar day of a moment (the device's zone, from TZ).
std::chrono::year_month_day localDay(VaultStore::TimePoint t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(t));
    std::tm tm{};
    localtime_r(&secs, &tm);
    // tm counts years from 1900 and months from 0.
    return std::chrono::year_month_day{std::chrono::year(tm.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
}

// ISO 8601 week: the week's year and number.
std::pair<int, int> isoWeek(std::chrono::year_month_day ymd) {
    using namespace std::chrono;
    const sys_days d{ymd};
    const weekday wd{d};
    const int isoWeekday = wd.iso_encoding();  // Monday 1 ... Sunday 7
    // A week belongs to the year in which its Thursday lies. For Friday 2021-01-01 the Thursday is
    // 2020-12-31, 365 days after 1 January: 365 / 7 + 1 = 53, so the result is week 53 of 2020.
    const sys_days thursday = d + days(4 - isoWeekday);
    const year_month_day th{thursday};
    const sys_days firstOfYear{th.year() / January / 1};
    const int week = static_cast<int>((thursday - firstOfYear).count() / 7) + 1;
    return {static_cast<int>(th.year()), week};
}

}  // namespace

VaultStore::VaultStore(Path dir, std::string n, std::optional<Path> backup)
    : directory(std::move(dir)), name(std::move(n)), backupOverride(std::move(backup)) {}

VaultStore::Path VaultStore::fileURL() const { return directory / (name + ".tmv"); }

bool VaultStore::fileExists() const {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as a file
    // that is there.
    return fs::exists(fs::symlink_status(fileURL(), ec));
}

bool VaultStore::exists() const { return fileExists(); }

VaultStore::Path VaultStore::backupFolder() const {
    return backupOverride ? *backupOverride : directory / "Sicherungen" / "lokal";
}

// Every failure of stat gives nullopt, not only a missing file.
std::optional<VaultStore::Stamp> VaultStore::stamp() const {
    struct stat st {};
    if (::stat(fileURL().c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

Bytes VaultStore::read() const { return readWithStamp().bytes; }

VaultStore::ReadResult VaultStore::readWithStamp() const {
    const Dateikoordinator::Sperre lock(fileURL());
    return readFile(fileURL());
}

VaultStore::OpenResult VaultStore::open(const CompositeKey& key) const {
    ReadResult r = readWithStamp();
    return OpenResult{Vault::openInPlace(r.bytes, key), r.stamp};
}

// With no file expected and none there, the stamps match; this is how a save demands that the file
// does not exist yet.
bool VaultStore::stampMatches(const std::optional<Stamp>& expected) const {
    const std::optional<Stamp> current = stamp();
    if (!current && !expected) return true;
    if (!current || !expected) return false;
    return *current == *expected;
}

void VaultStore::createVaultFolder() const {
    createFolders(directory, folderMode);
    // Earlier versions made the folder open to everyone; whoever could write
    // there could replace the vault files.
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(directory.c_str(), folderMode);
}

VaultStore::Path VaultStore::temporaryPath() const { return directory / ("." + name + "-" + Uuid::neu() + ".tmp"); }

void VaultStore::createBackupFolder() const {
    if (!backupOverride) createVaultFolder();
    createFolders(backupFolder(), folderMode);
}

VaultStore::Saved VaultStore::save(const Vault& vault, const CompositeKey& key, TimePoint now,
                                   const ExpectedStamp& expected) const {
    // Checked before the costly encoding and again under the lock.
    if (expected && !stampMatches(*expected)) throw VaultError::changedElsewhere();
    // Encoding happens before the lock is taken, so others do not wait for it, and before folders
    // are made, so a failure leaves no trace on disk.
    Vault::Written data = vault.written(key, vault.envelope);

    createVaultFolder();
    createBackupFolder();

    Saved result;
    {
        const Dateikoordinator::Sperre lock(fileURL());
        // Another writer may have replaced the file during the encoding. Only this check, under
        // the lock that also covers the rename, decides.
        if (expected && !stampMatches(*expected)) throw VaultError::changedElsewhere();
        if (fileExists()) {
            const Path backup = backupFolder() / (name + "-" + stampText(now) + ".tmv");
            std::error_code ec;
            // A second save in the same millisecond keeps the first one's copy.
            if (!fs::exists(fs::symlink_status(backup, ec))) copyToNewFile(fileURL(), backup);
        }
        const Path temp = temporaryPath();
        // Outside the try block because writeNewFile removes its own partial file when it fails.
        writeNewFile(temp, data.file);
        // What counts is the file as it lies on disk: read back from there
        // and opened against the vault, instead of the bytes kept in memory.
        Bytes().swap(data.file);
        try {
            ReadResult back = readFile(temp);
            vault.checkWritten(back.bytes, key, data);
        } catch (...) {
            removeQuietly(temp);
            throw;
        }
        // A save that is part of cancellable work (taking over a file) passes
        // its point of no return here, or leaves nothing behind.
        if (KDFProgress* progress = KDFProgress::current(); progress && !progress->commit()) {
            removeQuietly(temp);
            throw KDFProgress::Cancelled();
        }
        replaceFile(temp, fileURL());
        // Still under the lock; taken later, the stamp could belong to someone else's file, and
        // the next save would overwrite that unnoticed.
        result.stamp = stamp();
    }
    // Comes after the replacement, so a failed save costs no older backup.
    pruneBackups(now);
    return result;
}

std::optional<VaultStore::Stamp> VaultStore::saveNew(const Vault& vault, const CompositeKey& key, TimePoint now) const {
    if (exists()) throw VaultError::alreadyExists();
    return save(vault, key, now, std::nullopt).stamp;
}

bool VaultStore::write(const std::optional<Stamp>& expected) const {
    if (!fileExists() || !expected) return false;
    try {
        const Dateikoordinator::Sperre lock(fileURL());
        if (!stampMatches(expected)) return false;
        const ReadResult current = readFile(fileURL());
        const Path temp = temporaryPath();
        try {
            writeNewFile(temp, current.bytes);
            // Both the copy and the original are checked again: if the file changed while it was
            // being copied, renaming would put the old bytes back over the new ones.
            if (readFile(temp).bytes != current.bytes || !stampMatches(expected)) {
                removeQuietly(temp);
                return false;
            }
            replaceFile(temp, fileURL());
        } catch (...) {
            removeQuietly(temp);
            return false;
        }
        return true;
    } catch (...) {
        // Every failure of the rewrite is only "not written".
        return false;
    }
}

std::vector<VaultStore::Path> VaultStore::backups() const {
    std::vector<Path> out;
    std::error_code ec;
    fs::directory_iterator it(backupFolder(), ec);
    // A backup folder that does not exist yet simply means no backups.
    if (ec) return out;
    const std::string prefix = name + "-";
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const Path& p = it->path();
        if (p.extension() == ".tmv" && fileName(p).starts_with(prefix)) out.push_back(p);
    }
    // The stamp in the name has a fixed width and runs from year to millisecond, so comparing
    // names as text orders them by time.
    std::sort(out.begin(), out.end(), [](const Path& a, const Path& b) { return fileName(a) > fileName(b); });
    return out;
}

void VaultStore::pruneBackups(TimePoint now) const {
    for (const Path& p : thinBackups(backups(), now)) removeQuietly(p);
}

std::string VaultStore::stampText(TimePoint time) {
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> hms{ms - day};
    char buffer[32];
    // Gives 22 characters, for example "2024-03-05T140709.042Z". parseStampText relies on these
    // positions, so both must change together.
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d%02d%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()), static_cast<int>(hms.subseconds().count()));
    return buffer;
}

std::optional<VaultStore::TimePoint> VaultStore::parseStampText(std::string_view t) {
    using namespace std::chrono;
    if (t.size() != 22 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[17] != '.' || t[21] != 'Z')
        return std::nullopt;
    int y, mo, d, h, mi, s, ms;
    if (!digits(t, 0, 4, y) || !digits(t, 5, 2, mo) || !digits(t, 8, 2, d) || !digits(t, 11, 2, h) ||
        !digits(t, 13, 2, mi) || !digits(t, 15, 2, s) || !digits(t, 18, 3, ms))
        return std::nullopt;
    const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ok() rejects days that do not exist, such as 30 February.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return TimePoint(sys_days(ymd) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms));
}

std::vector<VaultStore::Path> VaultStore::thinBackups(const std::vector<Path>& input, TimePoint now) {
    using namespace std::chrono;
    struct Dated {
        std::size_t index;
        TimePoint date;
    };
    std::vector<Dated> dated;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const std::string base = input[i].stem().string();
        const std::size_t dash = base.find('-');
        // A file whose name carries no readable date is left out of `dated` and therefore never
        // proposed for deletion.
        if (dash == std::string::npos) continue;
        // Cutting at 22 characters drops a suffix such as "-vor-Wiederherstellung", so those
        // copies are dated too.
        const std::string_view rest = std::string_view(base).substr(dash + 1, 22);
        if (const auto date = parseStampText(rest)) dated.push_back({i, *date});
    }
    // Newest first, because the first copy to reach a period's bucket is the one that stays.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.date > b.date; });

    const sys_days today{localDay(now)};
    // Kind (0 day, 1 week, 2 month) and the period's two numbers.
    std::set<std::tuple<int, int, int>> buckets;
    std::vector<bool> kept(input.size(), false);
    int todayCount = 0;
    for (const Dated& d : dated) {
        const year_month_day ymd = localDay(d.date);
        // Counted in local calendar days, not in spans of 24 hours: a copy from 23:59 yesterday
        // has age 1 just after midnight. Dates in the future give a negative age and are treated
        // as today's.
        const auto age = (today - sys_days{ymd}).count();
        bool keep = false;
        // Tested first, so that copies made before a restore neither use up a bucket nor count
        // towards today's 50.
        if (fileName(input[d.index]).find("vor-Wiederherstellung") != std::string::npos) {
            keep = age <= 30;
        } else if (age <= 0) {
            keep = ++todayCount <= 50;
        } else if (age > 365) {
            keep = false;
        } else {
            std::tuple<int, int, int> key;
            if (age <= 7) {
                const auto dayOfYear = (sys_days{ymd} - sys_days{ymd.year() / January / 1}).count() + 1;
                key = {0, static_cast<int>(ymd.year()), static_cast<int>(dayOfYear)};
            } else if (age <= 84) {
                const auto [weekYear, week] = isoWeek(ymd);
                key = {1, weekYear, week};
            } else {
                key = {2, static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month()))};
            }
            // insert reports false when the period already has a copy. Of two copies made at 09:00
            // and 17:00 three days ago, the one from 17:00 comes first and stays. The leading 0, 1
            // or 2 keeps day, week and month numbers apart.
            keep = buckets.insert(key).second;
        }
        kept[d.index] = keep;
    }
    std::vector<Path> remove;
    std::vector<bool> hasDate(input.size(), false);
    for (const Dated& d : dated) hasDate[d.index] = true;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (hasDate[i] && !kept[i]) remove.push_back(input[i]);
    return remove;
}

VaultStore::OpenResult VaultStore::restore(const Path& backup, const CompositeKey& key, TimePoint now) const {
    const ReadResult source = readFile(backup);
    // Proves that the backup opens with the key, and is the vault shown afterwards.
    Vault vault = Vault::open(source.bytes, key);
    // Nothing has been written up to here, so a cancelled restore leaves the folder as it was.
    if (KDFProgress* progress = KDFProgress::current(); progress && !progress->commit()) throw KDFProgress::Cancelled();
    createBackupFolder();
    const Dateikoordinator::Sperre lock(fileURL());
    // The current file is copied before it is replaced; if the copy fails, the exception leaves
    // the vault file untouched.
    if (fileExists()) copyToNewFile(fileURL(), backupFolder() / (name + "-" + stampText(now) + "-vor-Wiederherstellung.tmv"));
    const Path temp = temporaryPath();
    writeNewFile(temp, source.bytes);
    replaceFile(temp, fileURL());
    const std::optional<Stamp> replaced = stamp();
    if (!replaced) throw VaultError::changedElsewhere();
    return OpenResult{std::move(vault), *replaced};
}

std::vector<VaultStore::Path> VaultStore::moveToTrash(const TrashAction& trash) const {
    std::vector<Path> moved;
    for (const Path& p : {fileURL(), directory / "Reserve.tmv", directory / "Sicherungen"}) {
        std::error_code ec;
        // Items that do not exist are skipped, so the result holds only what `trash` returned for
        // the others.
        if (fs::exists(fs::symlink_status(p, ec))) moved.push_back(trash(p));
    }
    return moved;
}
