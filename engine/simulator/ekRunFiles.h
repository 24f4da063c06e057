// The files a run makes in its output folder, and the one rule of what a
// run may write, replace or remove there. A run touches only what runs
// made: the names a run gives its own files (results, device summary,
// input copies, log, exchange file), and a file under any other name (a
// copied Lua module) only when the folder's record (".simulrun") says a
// run made that very file. A file the run reads (the device file, a
// script, a module, a side file) is never written, replaced or removed,
// whatever the output folder is; neither is a link under a name that is
// not a run's own, nor a read-only file.
//
// The new files of a run wait under temporaries beside their final names
// until the run ends: only then do they replace the earlier run's files
// at once, and the earlier files the run did not make again are removed.
// A run whose output was lost (a full disk, a file-size limit) gives its
// new files up and leaves the earlier set whole.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct kov_Replacement;
class nuSigma;

class ekRunFiles {
public:
    // The record of the files runs made in a folder; hidden, as the lock.
    static constexpr const char* RECORD_NAME = ".simulrun";

    // Whether name (a file directly in the output folder) is one a run
    // gives its own files: the log, the exchange file, the device summary,
    // the results ("simulout_jv.txt", "simulout_dist_7.txt", ...) and the
    // input copies ("simulinput.kovra", "simulinput_bias.txt", ...).
    static bool isRunName(const std::string& name);
    // Whether name (below the output folder) is one a copied Lua module
    // takes ("helper.lua", "sub/extra.lua"): the one other kind of name a
    // run may remove, when the folder's record says a run made that file.
    static bool isModuleCopyName(const std::string& name);

    // folder: the output folder on the disk, with its trailing '/'. The
    // folder's record is read.
    explicit ekRunFiles(std::string folder);
    ~ekRunFiles();
    ekRunFiles(const ekRunFiles&) = delete;
    ekRunFiles& operator=(const ekRunFiles&) = delete;

    const std::string& folder() const { return dir; }

    // A file the run reads (a link counts as the file it leads to).
    void addInput(const std::string& path);
    bool isInput(const std::string& path) const;

    // Empty when the run may put a file of its own at path; else why not,
    // in words. A path outside the output folder is not the folder's to
    // refuse.
    std::string whyNotOurs(const std::string& path) const;

    // A new file, sealed under its temporary: it replaces path when the
    // run's files are committed.
    void hold(kov_Replacement* sealed, const std::string& path);
    // Whether the run holds a new file for path.
    bool isHeld(const std::string& path) const;
    // A file the run keeps writing in place (the log, the exchange file).
    void addInPlace(const std::string& path);

    // Removes the temporaries earlier runs left beside the run's files
    // (a run killed while writing); the folder lock guarantees that no
    // other run is writing them. The number removed.
    int removeStaleTemporaries() const;

    // The run's files replace the earlier ones; the earlier run's files
    // that this run did not make again go (not when the run wrote
    // nothing); the record is brought up to date. A file that cannot be
    // renamed into place is said at level 1. False on such a failure.
    bool commit(nuSigma* sigma);
    // Gives the new files up: the earlier files stay as they were.
    void abandon();

    // The set of the run in progress, for the writers; null outside a run
    // (a writer used on its own replaces its file at once).
    static ekRunFiles* active();
    static void setActive(ekRunFiles* files);

private:
    struct Identity {
        unsigned long long device = 0, inode = 0;
        bool operator==(const Identity& other) const
        {
            return device == other.device && inode == other.inode;
        }
    };
    // The name below the folder, empty for a path outside it.
    std::string nameOf(const std::string& path) const;
    void readRecord();
    void writeRecord(const std::vector<std::pair<std::string, Identity>>& entries) const;
    void removeEarlierFiles(const std::vector<std::string>& written, nuSigma* sigma) const;

    std::string dir;
    std::vector<std::pair<std::string, Identity>> recorded;
    std::vector<Identity> inputs;
    std::vector<std::pair<kov_Replacement*, std::string>> pending;
    std::vector<std::string> inPlace;
};
