// JSON lines from the Windows test doubles, appended to the file the environment variable
// TROVALEZA_WIN32_TEST_LOG names. Each line is written with one call, so lines of several
// libraries and processes do not interleave.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace trovaleza::win32::standin {

// Each byte becomes two lowercase hex digits, high nibble first, so the result is twice as long as
// the input; for example the bytes 0x1F 0xA0 give "1fa0".
inline std::string HexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

inline std::string Utf8Of(const wchar_t* text) {
    if (text == nullptr || *text == 0) {
        return {};
    }
    // The first call, with no buffer, returns the size needed including the terminating NUL,
    // because the length -1 makes the input NUL-terminated; the second call fills a buffer of that
    // size. Null or empty input returns early without calling the API.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    // The size counted the terminating NUL, so one character is cut to leave only the text.
    utf8.resize(utf8.size() - 1);
    return utf8;
}

inline std::wstring WideOf(const char* utf8) {
    if (utf8 == nullptr || *utf8 == 0) {
        return {};
    }
    // Same two-call pattern as Utf8Of in the other direction: size first, then conversion, then
    // the counted NUL is dropped.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

// Builds one JSON object a key at a time; every builder returns *this so calls chain, and nothing
// is written until Write or Print.
class Line {
public:
    // Every line therefore begins with "event" and "ms"; GetTickCount64 is the system's
    // milliseconds since start, one clock for all processes, so lines from different libraries can
    // be ordered by it.
    explicit Line(const char* event) {
        Text("event", event);
        Number("ms", static_cast<long long>(GetTickCount64()));
    }

    Line& Text(const char* key, const std::string& value) {
        Key(key);
        Quoted(value);
        return *this;
    }
    Line& Number(const char* key, long long value) {
        Key(key);
        out_ += std::to_string(value);
        return *this;
    }
    Line& Flag(const char* key, bool value) {
        Key(key);
        out_ += value ? "true" : "false";
        return *this;
    }
    Line& Rect(const char* key, const RECT& r) {
        Key(key);
        // Written as a JSON array in the order left, top, right, bottom; a RECT {10, 20, 110, 220}
        // becomes [10,20,110,220].
        const long values[4] = {r.left, r.top, r.right, r.bottom};
        for (int i = 0; i < 4; ++i) {
            out_ += i == 0 ? '[' : ',';
            out_ += std::to_string(values[i]);
        }
        out_ += ']';
        return *this;
    }
    Line& Texts(const char* key, const std::vector<std::string>& values) {
        Key(key);
        out_ += "[";
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                out_ += ",";
            }
            Quoted(values[i]);
        }
        out_ += "]";
        return *this;
    }
    // A top-level window's outer rectangle and visibility.
    Line& Window(HWND window) {
        RECT r{};
        if (window != nullptr) {
            GetWindowRect(window, &r);
        }
        Rect("window", r);
        // A null window gives an all-zero rectangle and "visible": false, and IsWindowVisible is
        // not called for it.
        return Flag("visible", window != nullptr && IsWindowVisible(window));
    }

    // Const, so it can be called more than once; it relies on the constructor's first Key having
    // opened the brace.
    std::string Finish() const { return out_ + "}\n"; }

    void Write() const {
        const std::string line = Finish();
        wchar_t path[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"TROVALEZA_WIN32_TEST_LOG", path, MAX_PATH);
        // A missing variable returns 0, and a path too long for the buffer returns the size it
        // needs, which is at least MAX_PATH; either way the line is dropped silently.
        if (length == 0 || length >= MAX_PATH) {
            return;
        }
        // FILE_APPEND_DATA sends each write to the current end of the file, and sharing both read
        // and write lets several processes hold it open at once; OPEN_ALWAYS creates the file for
        // the first line.
        const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return;
        }
        DWORD written = 0;
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        CloseHandle(file);
    }

    void Print() const {
        const std::string line = Finish();
        // Flushed at once so the line shows up immediately when stdout is a pipe.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

private:
    void Key(const char* key) {
        // The first key opens the object and every later one is preceded by a comma, so the object
        // is well formed only because the constructor always adds a key first.
        out_ += out_.empty() ? "{" : ",";
        Quoted(key);
        out_ += ":";
    }
    void Quoted(const std::string& value) {
        out_ += '"';
        for (unsigned char c : value) {
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
                out_ += escaped;
            } else {
                out_ += static_cast<char>(c);
            }
        }
        out_ += '"';
    }

    std::string out_;
};

} // namespace trovaleza::win32::standin
