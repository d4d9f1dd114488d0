// The texts a check shows the user.
#pragma once

namespace pairsift::texts {

// Warnings shown before a check starts. Each is a string literal of static storage.
inline constexpr const char* kNoExtensions = "대상이 되는 파일의 종류(확장자)를 선택하세요";
inline constexpr const char* kNoBaseFolder = "기준 폴더를 선택하세요";
inline constexpr const char* kBadBaseFolder = "없는 기준 폴더 명입니다. 제대로 선택하세요";
inline constexpr const char* kBaseInTrash = "휴지통 안의 폴더는 기준 폴더로 쓸 수 없습니다.";
inline constexpr const char* kBadTargetFolder = "없는 목적 폴더 명입니다. 제대로 선택하세요";
// Shown after the walk when one side lists no file that meets the request.
inline constexpr const char* kNoBaseFiles =
    "폴더를 검색했으나, 기준 폴더에 조건에 맞는 대상 파일이 없어 작업할 수 없습니다.";
inline constexpr const char* kNoTargetFiles =
    "폴더를 검색했으나, 목적 폴더에 조건에 맞는 대상 파일이 없어 작업할 수 없습니다.";

// For an exclude pattern that names the folder itself rather than a path below it.
inline constexpr const char* kExcludeSpellsFolder =
    "제외할 패턴은 기준 폴더와 목적 폴더 아래의 경로로 쓰세요 (예: cache/*)";

// Status line texts, in the order a check passes through them.
inline constexpr const char* kStatusListing = "폴더내 파일 목록 구성 중...";
inline constexpr const char* kStatusComparing = "파일 비교 작업 중...";
inline constexpr const char* kStatusDone = "검사 작업 완료 !";
inline constexpr const char* kFirstProgress = "1 번째 파일 비교중...";
// Follows the decimal entry number without a blank.
inline constexpr const char* kProgressSuffix = "번째 파일 비교중...";

// Labels, each followed by its figure.
inline constexpr const char* kBaseCountPrefix = "기준 파일수: ";
inline constexpr const char* kTargetCountPrefix = "목적 파일수: ";
inline constexpr const char* kFoundPrefix = "찾은 갯수: ";
inline constexpr const char* kTotalSizePrefix = "파일 용량: ";

}  // namespace pairsift::texts
