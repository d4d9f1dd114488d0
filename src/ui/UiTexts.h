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
inline constexpr const char* kConfirmBatchTrash =
    "정말로 목적폴더의 중복 파일을 모두 휴지통으로 옮기시겠습니까?";
// The first line of the notice after 취소.
inline constexpr const char* kBatchCancelled = "삭제를 취소했습니다.";
// Followed by the number of files and kFilesNotDeletedSuffix.
inline constexpr const char* kFilesNotDeletedPrefix = "삭제하지 못한 파일이 ";
inline constexpr const char* kFilesNotDeletedSuffix = "개 있습니다.";
// Followed by the number of files and kFilesNotDeletedSuffix.
inline constexpr const char* kFilesUnprovenPrefix = "내용이 같음을 확인하지 못해 남겨 둔 파일이 ";
// The status after a batch: prefix, the number of files done, suffix.
inline constexpr const char* kBatchDonePrefix = "중복 파일 ";
inline constexpr const char* kBatchTrashedSuffix = "개를 휴지통으로 옮겼습니다.";
inline constexpr const char* kBatchDeletedSuffix = "개를 삭제했습니다.";
inline constexpr const char* kBatchDeleting = "중복 파일을 확인하며 삭제하는 중...";
inline constexpr const char* kCancel = "취소";
inline constexpr const char* kNoFileToDelete = "삭제할 파일이 없습니다.";
inline constexpr const char* kFileNotDeleted = "파일을 삭제하지 못했습니다.";

// Why a batch kept a row's file, its tooltip.
inline constexpr const char* kKeptContentsDiffer = "내용이 기준 파일과 다릅니다.";
inline constexpr const char* kKeptChanged = "검사한 뒤에 파일이 바뀌었습니다.";
inline constexpr const char* kKeptCopyGone = "기준 파일이 없어졌습니다.";
inline constexpr const char* kKeptSameFile =
    "기준 파일과 같은 파일입니다 (다른 경로로 보이는 같은 파일).";
inline constexpr const char* kKeptThroughLink = "링크를 거쳐야 닿는 파일이라 삭제하지 않았습니다.";
inline constexpr const char* kKeptTooRecent = "방금 바뀐 파일이라 같은지 확인하지 못했습니다.";
// Followed by the system's reason.
inline constexpr const char* kKeptFailedPrefix = "삭제하지 못했습니다: ";
// Followed by the system's reason: the base file of the pair could not be read.
inline constexpr const char* kKeptBaseUnreadablePrefix =
    "기준 파일을 읽지 못해 삭제하지 않았습니다: ";
inline constexpr const char* kNoTrashHere =
    "이 파일이 있는 파일 시스템에는 쓸 수 있는 휴지통이 없습니다. \"휴지통으로 이동\"을 끄고 "
    "다시 해 보세요.";
// The tooltip of a row whose partner row is gone.
inline constexpr const char* kLoneRow = "짝이 되는 파일이 목록에서 없어졌습니다.";
inline constexpr const char* kNoRowToRemove = "목록에서 삭제할 파일이 없습니다.";
inline constexpr const char* kPickFolder = "작업을 원하는 폴더를 선택하세요. ^^";

inline constexpr const char* kReady = "Ready";

}  // namespace ui_texts
