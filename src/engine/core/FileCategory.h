// The kinds of file a check can switch on as a whole. This table is the one place
// a kind is named: the request's switch, its extensions in their fixed order, the
// command line's option and the window's check box are all made from it.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "core/SearchRequest.h"

namespace pairsift {

inline constexpr std::array kImageExtensions{".jpg", ".bmp",  ".png", ".jpeg", ".gif",
                                             ".tif", ".tiff", ".wmf", ".ai"};
inline constexpr std::array kVideoExtensions{".avi",  ".wmv", ".mp4", ".mkv", ".mpg",
                                             ".mpeg", ".asf", ".flk", ".rm"};
inline constexpr std::array kAudioExtensions{".mp3", ".wma", ".ogg", ".wav", ".flac", ".ape"};
inline constexpr std::array kArchiveExtensions{".zip", ".rar", ".alz", ".cab", ".tar", ".z"};

struct FileCategory {
    // The request's switch; its default is the default of the option and the box.
    bool SearchRequest::*wanted;
    // With their dots, lower case, in the order they join the wanted list.
    std::span<const char* const> extensions;
    // --NAME turns it on, --no-NAME off.
    std::string_view option;
    // What the kind is, in the command line's usage text.
    std::string_view meaning;
    // The window's check box: its object name and caption.
    std::string_view boxName;
    std::string_view caption;
};

// In the order the wanted list is built and the usage text lists them.
inline constexpr std::array kFileCategories{
    FileCategory{&SearchRequest::image, kImageExtensions, "image", "pictures", "CBImage",
                 "JPG, GIF, BMP 등 그림 파일"},
    FileCategory{&SearchRequest::video, kVideoExtensions, "video", "videos", "CBVideo",
                 "AVI, WMV 등 동영상 파일"},
    FileCategory{&SearchRequest::audio, kAudioExtensions, "audio", "music", "CBAudio",
                 "MP3, OGG 등 음악 파일"},
    FileCategory{&SearchRequest::archive, kArchiveExtensions, "zip", "archives", "CBZip",
                 "ZIP RAR ALZ 등 압축 파일"},
};

}  // namespace pairsift
