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
// Followed by the number of kept files a notice does not name, and
// kMoreFilesKeptSuffix.
inline constexpr const char* kMoreFilesKeptPrefix = "그 밖에 ";
inline constexpr const char* kMoreFilesKeptSuffix =
    "개 파일이 남아 있습니다. 까닭은 각 행에 표시됩니다.";
// Followed by the number of files and kFilesNotDeletedSuffix.
inline constexpr const char* kFilesUnprovenPrefix = "내용이 같음을 확인하지 못해 남겨 둔 파일이 ";
// The status after a batch: prefix, the number of files done, suffix.
inline constexpr const char* kBatchDonePrefix = "중복 파일 ";
inline constexpr const char* kBatchTrashedSuffix = "개를 휴지통으로 옮겼습니다.";
inline constexpr const char* kBatchDeletedSuffix = "개를 삭제했습니다.";
// After kBatchTrashedSuffix when the batch also removed copies that lay in a Trash
// already (never moved there twice): prefix, their number, suffix.
inline constexpr const char* kTrashCopiesPrefix = " 휴지통에 있던 중복 파일 ";
inline constexpr const char* kTrashCopiesSuffix = "개는 완전히 삭제했습니다.";
inline constexpr const char* kBatchDeleting = "중복 파일을 확인하며 삭제하는 중...";

// The popup menu's two actions that give space back while every name stays, and
// their questions.
inline constexpr const char* kShareCopies = "목적 폴더의 중복 파일을 공유 복제로 바꾸기";
inline constexpr const char* kConfirmShareCopies =
    "목적폴더의 중복 파일을 기준 파일과 데이터를 공유하는 복제로 바꾸시겠습니까? 파일 이름은 "
    "그대로 남습니다.";
inline constexpr const char* kLinkCopies = "목적 폴더의 중복 파일을 하드 링크로 바꾸기";
inline constexpr const char* kConfirmLinkCopies =
    "목적폴더의 중복 파일을 기준 파일의 하드 링크로 바꾸시겠습니까? 한쪽을 고치면 다른 쪽도 "
    "바뀝니다.";
inline constexpr const char* kNothingToReplace = "바꿀 중복 파일이 없습니다.";
inline constexpr const char* kBatchReplacing = "중복 파일을 확인하며 공간을 되찾는 중...";
// The status after them: kBatchDonePrefix, the number of files, this, the bytes
// given back, kBatchReclaimedSuffix.
inline constexpr const char* kBatchReclaimedInfix = "개의 공간을 되찾았습니다 (";
inline constexpr const char* kBatchReclaimedSuffix = " 바이트).";
inline constexpr const char* kReplaceCancelled = "공간 되찾기를 취소했습니다.";
// Followed by the number of files and kFilesNotDeletedSuffix.
inline constexpr const char* kFilesNotReplacedPrefix = "바꾸지 못한 파일이 ";
// The tooltips of target rows that kept their names and gave their space back.
inline constexpr const char* kRowShared = "기준 파일과 데이터를 공유합니다.";
inline constexpr const char* kRowLinked = "기준 파일과 같은 파일(하드 링크)입니다.";
// Why they kept a row's file as it was.
inline constexpr const char* kKeptCannotShare =
    "이 파일 시스템은 파일끼리 데이터를 공유할 수 없습니다 (기준 파일과 다른 파일 시스템이거나 "
    "ext4, tmpfs 등).";
inline constexpr const char* kKeptInlineData =
    "파일이 작아 파일 시스템이 데이터를 자체 기록 안에 두므로 공유할 수 없습니다.";
inline constexpr const char* kKeptOtherFileSystem =
    "기준 파일과 다른 파일 시스템에 있어 하드 링크로 바꿀 수 없습니다.";
inline constexpr const char* kKeptNotAlike =
    "기준 파일과 소유자, 그룹이나 권한이 달라 하드 링크로 바꾸지 않았습니다.";
inline constexpr const char* kKeptNameTaken =
    "하드 링크를 만드는 사이 다른 프로그램이 이 이름에 파일을 넣어, 원래 파일은 같은 폴더에 "
    "숨은 이름(.pairsift-linking-...)으로 남겨 두었습니다.";
inline constexpr const char* kCancel = "취소";
inline constexpr const char* kNoFileToDelete = "삭제할 파일이 없습니다.";
// The question before the files of several chosen rows go: prefix, the number of
// files, suffix.
inline constexpr const char* kConfirmChosenTrashPrefix = "선택한 파일 ";
inline constexpr const char* kConfirmChosenTrashSuffix = "개를 휴지통으로 옮기시겠습니까?";
inline constexpr const char* kConfirmChosenDeletePrefix = "선택한 파일 ";
inline constexpr const char* kConfirmChosenDeleteSuffix = "개를 삭제하시겠습니까?";
// The status while they go; then the status of a batch says how many went.
inline constexpr const char* kChosenDeleting = "선택한 파일을 삭제하는 중...";
inline constexpr const char* kFileNotDeleted = "파일을 삭제하지 못했습니다.";

// Why a batch kept a row's file, its tooltip.
inline constexpr const char* kKeptContentsDiffer = "내용이 기준 파일과 다릅니다.";
inline constexpr const char* kKeptChanged = "검사한 뒤에 파일이 바뀌었습니다.";
inline constexpr const char* kKeptCopyGone = "기준 파일이 없어졌습니다.";
inline constexpr const char* kKeptSameFile =
    "기준 파일과 같은 파일입니다 (다른 경로로 보이는 같은 파일).";
inline constexpr const char* kKeptThroughLink = "링크를 거쳐야 닿는 파일이라 삭제하지 않았습니다.";
inline constexpr const char* kKeptTooRecent = "방금 바뀐 파일이라 같은지 확인하지 못했습니다.";
inline constexpr const char* kKeptOtherRemoved =
    "지우는 순간 다른 프로그램이 이 파일 자리에 다른 파일을 넣어, 그 파일이 대신 지워졌습니다.";
// The notice after a batch that removed another program's file instead of a
// listed one; followed by the path that file was removed from.
inline constexpr const char* kBatchInterferedPrefix =
    "다른 프로그램이 삭제 중인 파일을 바꿔 놓아 일괄 삭제를 멈췄습니다: ";
// After a single file's reason in the same case; followed by that path.
inline constexpr const char* kRemovedInsteadPrefix = "대신 지워진 파일: ";
// Followed by the system's reason.
inline constexpr const char* kKeptFailedPrefix = "삭제하지 못했습니다: ";
// The same, where the copy was to keep its name (shared data or a hard link).
inline constexpr const char* kKeptNotReplacedPrefix = "바꾸지 못했습니다: ";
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

// The main window's controls.
inline constexpr const char* kSlogan = "Don't waste your breath.";
inline constexpr const char* kHelpButton = "도움말...";
inline constexpr const char* kSearchGroup = " 검색 조건 ";
inline constexpr const char* kKindsLabel = "대표적으로 검색을 원하는 파일";
inline constexpr const char* kOptionsLabel = "옵션";
inline constexpr const char* kSameExtensionOnly = "같은 확장자의 파일만 비교함";
inline constexpr const char* kMoveToTrash = "휴지통으로 이동";
inline constexpr const char* kUserExtLabel = "사용자가 원하는 파일의 확장자";
inline constexpr const char* kUserExtHint = "한 칸씩 띄워서 쓰세요.";
inline constexpr const char* kBaseFolderLabel = "기준 폴더";
inline constexpr const char* kBaseFolderHint =
    "비교 기준이 되는 파일이 있는 폴더를 의미합니다. 삭제는 목적 폴더만을 대상으로 합니다.";
inline constexpr const char* kTargetFolderLabel = "목적 폴더";
inline constexpr const char* kTargetFolderHint =
    "기준 폴더와 목적 폴더가 같으면 하나의 폴더  밑에 있는 모든 파일들의 중복 파일을 체크해 "
    "낼수 있습니다.";
inline constexpr const char* kBrowse = "...";
inline constexpr const char* kClear = "Clear";
// The advanced settings: the button that shows them, the group and its fields.
inline constexpr const char* kAdvancedButton = "고급 설정";
// The closed group's toggle while a setting differs from the start's: it still
// shapes every check.
inline constexpr const char* kAdvancedButtonInUse = "고급 설정 (적용 중)";
inline constexpr const char* kAdvancedGroup = " 고급 설정 ";
inline constexpr const char* kMinSizeLabel = "최소 크기";
inline constexpr const char* kMaxSizeLabel = "최대 크기";
inline constexpr const char* kNoLimit = "제한 없음";
inline constexpr const char* kSizeHint =
    "바이트 수, 또는 숫자 뒤에 K, M, G, T (1024의 거듭제곱, 예: 2.5M). 경계값도 포함합니다.";
inline constexpr const char* kExcludesLabel = "제외할 패턴";
inline constexpr const char* kExcludesHint =
    "한 칸씩 띄워서 쓰세요. 이름이나 폴더 아래 경로에 맞는 항목을 뺍니다 (예: .git *.part "
    "cache/*).";
inline constexpr const char* kVerifyContents = "내용 전체 비교";
inline constexpr const char* kFollowLinks = "링크 따라가기";
inline constexpr const char* kSizeMalformed =
    "크기는 숫자 뒤에 K, M, G, T를 붙여 쓰세요 (예: 10K, 2M).";
inline constexpr const char* kSizeTooLarge =
    "크기는 18446744073709551615 바이트(2^64-1)를 넘을 수 없습니다.";
inline constexpr const char* kMinAboveMax = "최소 크기가 최대 크기보다 큽니다.";
// Followed by the pattern.
inline constexpr const char* kPatternMisspeltPrefix =
    "제외할 패턴은 기준 폴더와 목적 폴더 아래의 경로로 쓰세요 (., .., //는 쓸 수 없습니다): ";
inline constexpr const char* kPatternLoneBackslashPrefix =
    "제외할 패턴은 \\ 하나로 끝날 수 없습니다. \\ 자체는 \\\\로 쓰세요: ";
inline constexpr const char* kStart = "검사 시작";
// The start button while a check runs, and the status after a stop.
inline constexpr const char* kStopCheck = "검사 중지";
inline constexpr const char* kCheckStopped = "검사 작업을 중지했습니다.";
// The progress label while the trees are walked: prefix, the files listed so far,
// suffix.
inline constexpr const char* kListedPrefix = "목록에 올린 파일: ";
inline constexpr const char* kListedSuffix = "개";
// The progress label after a check that left folders or files out: prefix, the
// number, suffix; its tooltip names them.
inline constexpr const char* kUnreadablePrefix = "읽지 못한 폴더나 파일: ";
inline constexpr const char* kUnreadableSuffix = "개";
inline constexpr const char* kUnreadableMorePrefix = "... 그 밖에 ";
inline constexpr const char* kUnreadableMoreSuffix = "개 더";
// In that list: a file that a deletion or an undo cut short left under a hidden
// name of the program's own, which the check could not put back.
inline constexpr const char* kLeftoverNameTaken =
    "중단된 삭제가 숨은 이름으로 남긴 파일입니다. 원래 이름의 파일이 이미 있어 되돌리지 "
    "못했습니다.";
inline constexpr const char* kLeftoverNameCut =
    "중단된 삭제가 숨은 이름으로 남긴 파일입니다. 원래 이름이 너무 길어 다 남기지 못했습니다.";
inline constexpr const char* kLeftoverNameUnknown =
    "중단된 삭제가 숨은 이름으로 남긴 파일입니다. 원래 이름을 알 수 없습니다.";
// Followed by the system's reason.
inline constexpr const char* kLeftoverRefusedPrefix =
    "중단된 삭제가 숨은 이름으로 남긴 파일을 되돌리지 못했습니다: ";
// The progress label before the first check.
inline constexpr const char* kCompareIdle = "LCompare";
inline constexpr const char* kDeleteFile = "파일 삭제 (&E)";
inline constexpr const char* kRemoveFromList = "목록에서만 삭제 (&D) ";
inline constexpr const char* kListClear = "List Clear";
inline constexpr const char* kUndoBatch = "일괄 삭제 되돌리기";
inline constexpr const char* kSaveList = "목록 저장...";
inline constexpr const char* kOpenFolder = "폴더 열기";
inline constexpr const char* kSaveListCaption = "목록 저장";
inline constexpr const char* kSaveListDefaultName = "pairsift.csv";
inline constexpr const char* kSaveListFilter = "CSV (*.csv)";
// Followed by the system's reason.
inline constexpr const char* kListNotSavedPrefix = "목록을 저장하지 못했습니다: ";
// The status after an undo: prefix, the number of files, suffix.
inline constexpr const char* kUndoneSuffix = "개를 휴지통에서 되돌렸습니다.";
// A notice after an undo that left files in the Trash: prefix, number, suffix,
// then a line for each, its name and why.
inline constexpr const char* kNotUndonePrefix = "휴지통에 남은 파일이 ";
inline constexpr const char* kUndoPlaceTaken = "같은 이름의 파일이 이미 있습니다.";
inline constexpr const char* kUndoGoneFromTrash = "휴지통에 더는 없습니다.";
inline constexpr const char* kUndoChangedInTrash =
    "휴지통에 옮긴 뒤에 바뀌어, 옮긴 그 파일인지 확인하지 못했습니다.";
inline constexpr const char* kUndoFolderReplaced = "원래 있던 폴더가 다른 폴더로 바뀌었습니다.";
// Followed by the system's reason.
inline constexpr const char* kUndoFailedPrefix = "되돌리지 못했습니다: ";
inline constexpr const char* kBatchDelete = "목적 폴더의 중복 파일 일괄 삭제";

// The help window.
inline constexpr const char* kHelpCaption = "도움말 & Copyright";
inline constexpr const char* kHelpBasicsGroup = " 기본 내용 ";
inline constexpr const char* kHelpStepsGroup = " 동작 방법 ";
inline constexpr const char* kHelpDeletingGroup = " 삭제와 휴지통 ";
inline constexpr const char* kHelpMoreGroup = " 그 밖의 기능과 단축키 ";
inline constexpr const char* kHelpCautionGroup = " 주의할 점 ";
inline constexpr const char* kHelpCopyrightGroup = " Copyright ";
inline constexpr const char* kClose = "닫기";
// Each help text a line an entry, shown one under another. A line written as two
// literals stands in parentheses: one line, not two lines missing a comma.
inline constexpr const char* kHelpBasics[] = {
    "이 프로그램은 하드디스크에서 중복되는 파일을 찾아 중복분을 삭제할 수 있도록 해 줍니다.",
    "또는 프로그램 소스 등의 같은 파일의 존재여부를 검사할 때도 유용하게 사용될 수 있습니다.",
    "",
    "기준 폴더의 파일과 목적 폴더의 파일를 비교해서 같은 것을 찾아 줍니다.",
    "파일은 파일명과 무관하게 내부 내용이 같은 것은 것인가를 비교합니다.",
    "대상 파일은 확장자로 찾습니다. 종류별 또는 사용자가 지정하는 확장자의 파일이 대상입니다.",
    "",
    "그림 파일은    jpg bmp png jpeg gif tif tiff wmf ai ",
    "동영상 파일은 avi wmv mp4 mkv mpg mpeg asf flk rm ",
    "오디오 파일은 mp3 wma ogg wav flac ape ",
    "압축 파일은    zip rar alz cab tar z 가 대상이며, ",
    "이 외의 파일을 원할 경우 사용자 지정 확장자 란에 확장자를 한칸씩 띄워서 열거하면 됩니다.",
};
inline constexpr const char* kHelpSteps[] = {
    "1. 원하는 파일의 종류를 선택합니다. ",
    "2. 기준 폴더를 선택합니다. ",
    ("3. 목적 폴더를 선택합니다. 기준 폴더와 비교하여 같은 것이 있으면 삭제될 파일이 있는 "
     "폴더입니다. "),
    ("    만일 기준 폴더 내의 중복되는 이미지 파일 등의 중복 파일을 검사하고자 한다면 이 곳을 "
     "비우면 "),
    "    됩니다. 즉 기준폴더와 목적폴더가 같으면 기준폴더 내의 중복파일 검사를 하게 됩니다.",
    "    모든 폴더는 하위 폴더를 자동으로 포함하여 검사합니다.",
    "4. 검사 시작을 누릅니다.",
    "5. 우선 대상이 되는 파일 목록을 만들고 다음으로 파일 내용 비교를 합니다. ",
    "    중복 파일이 발견되면 리스트에 열거해 줍니다. 열거는 기준 파일명 한줄과 그 아래에 ",
    "    발견한 중복 파일을 동시에 열거합니다. 목적폴더 쪽은 파일명만을 표시 합니다.",
    "6. 발견한 파일을 더블 클릭하면 그림이나 동영상은 바로 확인 할 수 있습니다.",
    ("7. 목적 폴더의 중복파일을 지우려면 하단의 일괄 삭제 버턴을 눌러 한번에 삭제할 수 "
     "있습니다."),
    ("8. 또는 하나씩 수동으로 지울수 있는데 파일 리스트 위에서 오른쪽 버턴을 누르면 삭제 팝업 "
     "메뉴가"),
    ("    나오니 이를 이용하면 됩니다. 또는 목록만 삭제해서 실제 파일은 삭제에서 제외시킬 수 "
     "있습니다. "),
    "    오른쪽 팝업 메뉴는 기준 폴더의 파일도 삭제할 수 있습니다.",
    "",
};
inline constexpr const char* kHelpDeleting[] = {
    ("- '휴지통으로 이동'을 켜 두면 (처음부터 켜져 있습니다) 지운 파일을 휴지통에서 되살릴 수 "
     "있습니다."),
    ("- 일괄 삭제는 지우기 직전에 파일마다 다시 확인합니다. 두 파일 모두 링크를 거치지 않고 "
     "실제 "
     "폴더로"),
    ("  닿으며, 검사 때 목록에 올린 바로 그 파일이고, 처음부터 끝까지 내용이 같을 때만 "
     "지웁니다."),
    ("- 그렇지 않은 파일은 지우지 않고 목록에 회색 기울임 글씨와 경고 표시로 남깁니다. 마우스를 "
     "올리면"),
    "  그 까닭이 보입니다. 짝이 되는 파일이 목록에서 없어진 줄은 바탕색을 달리해 보여 줍니다.",
    "- 지우지 않고 공간만 되찾을 수도 있습니다. 오른쪽 팝업 메뉴에서 고르면 일괄 삭제처럼",
    "  파일마다 같은지 확인한 뒤, 목적 폴더의 파일 이름은 그대로 두고 바꿉니다.",
    "  '공유 복제로 바꾸기': 두 파일이 디스크의 같은 데이터를 함께 씁니다. 나중에 한쪽을",
    "  고치면 고친 쪽만 바뀝니다. Btrfs, XFS처럼 데이터를 공유할 수 있는 파일 시스템에서만",
    "  되며, ext4나 tmpfs, 서로 다른 파일 시스템의 파일은 그대로 남깁니다.",
    "  '하드 링크로 바꾸기': 두 이름이 한 파일이 됩니다. 한쪽을 고치면 다른 쪽도 바뀝니다.",
    "  같은 파일 시스템에 있고 소유자, 그룹, 권한이 같은 파일만 바꿉니다.",
    "  바꾼 줄은 목록에 링크 표시와 함께 남습니다. 휴지통에 옮긴 파일이 없으니 되돌리기는",
    "  없습니다.",
};
inline constexpr const char* kHelpMore[] = {
    "- 검사 중에는 '검사 시작' 버튼이 '검사 중지'로 바뀝니다. 이 버튼이나 Esc 키를",
    "  누르면 검사를 멈추며, 그때까지 찾은 파일은 목록에 그대로 남습니다.",
    "- 휴지통으로 옮긴 일괄 삭제는 Ctrl+Z 키(입력 칸 밖에서)나 오른쪽 팝업 메뉴의",
    "  '일괄 삭제 되돌리기'로 되돌릴 수 있습니다. 파일은 제자리로 돌아오고 목록에도",
    "  다시 올라옵니다. 다음 검사나 일괄 삭제를 시작하면 더는 되돌릴 수 없습니다.",
    "- 오른쪽 팝업 메뉴의 '목록 저장...'은 목록의 파일 짝을 모두 CSV 파일로 저장합니다.",
    "- 오른쪽 팝업 메뉴의 '폴더 열기'는 파일 관리자에서 그 파일이 있는 폴더를 열어 보여 줍니다.",
    "- 목록의 'File Size' 머리를 누르면 큰 파일의 짝부터, 다시 누르면 작은 파일의 짝부터",
    "  늘어놓습니다. 'File Name'은 기준 파일의 경로 순, '#No'는 검사에서 찾은 순서입니다.",
    "  짝의 두 줄은 늘 함께 다니고 번호도 그대로입니다. 일괄 삭제와 목록 저장도",
    "  보이는 순서를 따릅니다.",
    "- Ctrl+클릭, Shift+클릭, Ctrl+A로 여러 줄을 고를 수 있습니다. Shift+Delete는 한 번 물은 뒤",
    "  고른 줄의 파일을 모두 삭제합니다. 한 짝의 두 파일을 모두 고르면 먼저 지운 파일의 짝은",
    "  남깁니다. Delete는 고른 줄을 목록에서만 뺍니다.",
    "- '고급 설정'을 누르면 최소 크기와 최대 크기(예: 10K, 2.5M. 1024의 거듭제곱이고 그 크기도",
    "  포함합니다), 제외할 패턴(한 칸씩 띄워서, 예: .git *.part cache/*), 내용 전체 비교,",
    "  링크 따라가기를 정할 수 있습니다. 프로그램을 새로 열면 처음 값으로 돌아갑니다.",
    "- 파일 관리자에서 폴더를 끌어다 기준 폴더나 목적 폴더 칸에 놓으면 그 폴더가",
    "  들어갑니다. 파일을 놓으면 그 파일이 있는 폴더가 들어가고, 기준 폴더 칸에",
    "  두 폴더를 놓으면 둘째 폴더는 목적 폴더 칸에 들어갑니다.",
    "- 목록의 그림 파일 위에 마우스를 올려 두면 작은 그림과 함께 전체 경로를 보여 줍니다.",
    "- '읽지 못한 폴더나 파일: N개'가 보이면 그 위에 마우스를 올리거나, Tab 키로",
    "  옮겨 가 Enter나 스페이스 키를 누르면 읽지 못한 폴더와 파일이 까닭과 함께 나옵니다.",
    "- Enter: 폴더 칸에서는 검사를 시작하고, 버튼에서는 그 버튼을 누릅니다.",
    "  F1: 이 도움말을 엽니다.   Delete: 목록에서만 삭제,   Shift+Delete: 파일 삭제",
};
inline constexpr const char* kHelpCaution[] = {
    ("- 수천 수만개의 파일을 비교해야 할 경우가 많아, 속도 문제 때문에 파일의 내용중 일부분만 "
     "추출해서"),
    "  비교합니다. 그러므로, 아주 중요한 파일인 경우 반드시 삭제에 신중을 기하시기 바랍니다.",
    "- 비교할 파일이 많은 경우는 시간이 많이 걸릴 수 있습니다.",
    "- 이 프로그램 사용에 따른 어떤 문제도 제작자는 책임지지 않습니다.",
};
// Follows "Pairsift " and the version.
inline constexpr const char* kCopyrightSuffix = "  Copyright (c) 2026 The Pairsift developers.";
inline constexpr const char* kLicence = "MIT 라이선스로 배포되는 자유 소프트웨어입니다.";

}  // namespace ui_texts
