#include "platform/web/WebStorage.h"

#include <dirent.h>
#include <emscripten.h>
#include <emscripten/em_js.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace coil {

namespace {

// State shared with the page lives on Module.coilStorage, so the test hook can read it too.
// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(void, coil_storage_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    var s = Module.coilStorage = {ready: false, persistent: false, problem: "", busy: false, again: false};
    try {
        FS.mkdirTree(path);
        if (typeof indexedDB === "undefined") throw new Error("this browser offers no IndexedDB");
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        s.problem = String(e && e.message || e);
        s.ready = true;
        return;
    }
    FS.syncfs(true, function(failure) {
        if (failure) {
            s.problem = "IndexedDB refused to load: " + String(failure.message || failure);
        } else {
            s.persistent = true;
        }
        s.ready = true;
    });
});
// clang-format on

// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(int, coil_storage_state, (int what), {
    var s = Module.coilStorage;
    if (!s) return 0;
    if (what == 0) return s.ready ? 1 : 0;
    if (what == 1) return s.persistent ? 1 : 0;
    return (s.busy ? 1 : 0) + (s.again ? 1 : 0);
});
// clang-format on

// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(char*, coil_storage_problem, (), {
    var s = Module.coilStorage;
    var text = s && s.problem || "";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// One write at a time: a change during a write queues exactly one more after it.
// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(void, coil_storage_flush, (), {
    var s = Module.coilStorage;
    if (!s || !s.persistent) return;
    if (s.busy) {
        s.again = true;
        return;
    }
    s.busy = true;
    var run = function() {
        FS.syncfs(false, function(failure) {
            if (failure && !s.warned) {
                s.warned = true;
                err("coil: progress cannot be kept in this browser: " + String(failure.message || failure));
            }
            if (s.again) {
                s.again = false;
                run();
            } else {
                s.busy = false;
            }
        });
    };
    run();
});
// clang-format on

}  // namespace

void WebStorage::Mount(const std::string& folder) {
    folder_ = folder;
    coil_storage_mount(folder_.c_str());
}

bool WebStorage::Ready() const {
    return coil_storage_state(0) != 0;
}

bool WebStorage::Persistent() const {
    return coil_storage_state(1) != 0;
}

int WebStorage::PendingWrites() const {
    return coil_storage_state(2);
}

std::string WebStorage::Problem() const {
    char* text = coil_storage_problem();
    std::string problem = text;
    std::free(text);
    return problem;
}

std::string WebStorage::Signature() const {
    // The inode changes on every save, since the settings file is replaced by a renamed temp.
    std::vector<std::string> entries;
    if (DIR* dir = ::opendir(folder_.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info {};
            if (::stat((folder_ + "/" + name).c_str(), &info) != 0) continue;
            entries.push_back(name + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_size) +
                              ':' + std::to_string(info.st_mtime));
        }
        ::closedir(dir);
    }
    std::sort(entries.begin(), entries.end());
    std::string signature;
    for (const std::string& e : entries) signature += e + '\n';
    return signature;
}

void WebStorage::FlushIfChanged() {
    if (!Persistent()) return;
    std::string now = Signature();
    if (!loaded_) {
        // The first look only records what loading brought in.
        loaded_ = true;
        written_ = std::move(now);
        return;
    }
    if (now == written_) return;
    written_ = std::move(now);
    coil_storage_flush();
}

}  // namespace coil
