// Small deck packages made at test time with SQLite and libzip.
#pragma once

#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <QByteArray>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

// The fixtures stop the test (or benchmark) with what went wrong.
inline void apkg_require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("deck package fixture: " + what);
}

// An SQLite collection file with a notes table holding these flds values;
// `extra` is run after the table is made (a trigger, a view, ...).
inline std::string make_collection(const std::string& path, const std::vector<std::string>& flds,
                            const std::string& schema = "CREATE TABLE notes (id INTEGER PRIMARY KEY, flds TEXT)",
                            const std::string& extra = {}) {
    QFile::remove(QString::fromStdString(path));
    sqlite3* db = nullptr;
    apkg_require(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "open " + path);
    apkg_require(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const bool has_notes_table = schema.find("TABLE notes") != std::string::npos;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, has_notes_table ? "INSERT INTO notes(flds) VALUES (?)" : "SELECT 1", -1, &st, nullptr);
    for (const std::string& f : flds) {
        if (!has_notes_table) break;
        sqlite3_bind_text(st, 1, f.data(), static_cast<int>(f.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (!extra.empty())
        apkg_require(sqlite3_exec(db, extra.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
    sqlite3_close(db);
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    return bytes.toStdString();
}

// A ZIP archive at path with these entries (name -> bytes, in order).
inline void make_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    QFile::remove(QString::fromStdString(path));
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    apkg_require(za != nullptr, "create " + path);
    for (const auto& [name, bytes] : entries) {
        void* copy = std::malloc(bytes.size() + 1);
        std::memcpy(copy, bytes.data(), bytes.size());
        zip_source_t* src = zip_source_buffer(za, copy, bytes.size(), 1);
        apkg_require(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) >= 0, "add " + name);
    }
    apkg_require(zip_close(za) == 0, "write " + path);
}

// A zstd frame of `size` zero bytes without a stated content size, made
// piecewise so the test itself stays small.
inline std::string zstd_zero_bomb(std::size_t size) {
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::vector<char> buf(ZSTD_CStreamOutSize());
    for (std::size_t done = 0; done < size; done += zeros.size()) {
        ZSTD_inBuffer in{zeros.data(), zeros.size(), 0};
        while (in.pos < in.size) {
            ZSTD_outBuffer o{buf.data(), buf.size(), 0};
            ZSTD_compressStream2(cctx, &o, &in, ZSTD_e_continue);
            out.append(buf.data(), o.pos);
        }
    }
    for (;;) {
        ZSTD_inBuffer in{nullptr, 0, 0};
        ZSTD_outBuffer o{buf.data(), buf.size(), 0};
        const std::size_t left = ZSTD_compressStream2(cctx, &o, &in, ZSTD_e_end);
        out.append(buf.data(), o.pos);
        if (left == 0) break;
    }
    ZSTD_freeCCtx(cctx);
    return out;
}

}  // namespace orvane::test
