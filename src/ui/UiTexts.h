// The texts the windows show.
#pragma once

namespace ui_texts {

// Followed by the major and minor version: "Pairsift - 중복파일 제거 프로그램 - Ver1.0".
inline constexpr const char* kMainCaptionPrefix = "Pairsift - 중복파일 제거 프로그램 - Ver";
inline constexpr const char* kNoticeCaption = "알림";
inline constexpr const char* kConfirmCaption = "확인";

inline constexpr const char* kNothingToBatchDelete = "일괄 삭제할 파일이 없습니다.";
inline constexpr const char* kConfirmBatchDelete =
    "정말로 목적폴더의 중복 파일을 모두 삭제하시겠습니까?";
// Followed by the number of files and kFilesNotDeletedSuffix.
inline constexpr const char* kFilesNotDeletedPrefix = "삭제하지 못한 파일이 ";
inline constexpr const char* kFilesNotDeletedSuffix = "개 있습니다.";
// Followed by the number of files and kFilesNotDeletedSuffix.
inline constexpr const char* kFilesUnprovenPrefix = "내용이 같음을 확인하지 못해 남겨 둔 파일이 ";
inline constexpr const char* kBatchDeleting = "중복 파일을 확인하며 삭제하는 중...";
inline constexpr const char* kCancel = "취소";
inline constexpr const char* kNoFileToDelete = "삭제할 파일이 없습니다.";
inline constexpr const char* kFileNotDeleted = "파일을 삭제하지 못했습니다.";
inline constexpr const char* kNoRowToRemove = "목록에서 삭제할 파일이 없습니다.";
inline constexpr const char* kPickFolder = "작업을 원하는 폴더를 선택하세요. ^^";

inline constexpr const char* kReady = "Ready";

}  // namespace ui_texts
