#include "app/session/saving_off_notice.h"

namespace app {

namespace {

struct Words {
    std::string_view english;
    std::string_view korean;
};

constexpr Words kOpening{"Progress is not being saved: ", "진행 상황이 저장되지 않습니다: "};
constexpr Words kUnread{"the saved progress could not be read: ",
                        "저장된 진행 상황을 읽지 못했습니다: "};

constexpr Words kReasons[] = {
    {"another copy of the game is open on this save",
     "이 저장 파일로 게임이 하나 더 열려 있습니다"},
    {"the save folder cannot be written", "저장 폴더에 쓸 수 없습니다"},
    {"the save file cannot be written", "저장 파일에 쓸 수 없습니다"},
    {"the save folder cannot be used", "저장 폴더를 사용할 수 없습니다"},
    {"another program is holding the save", "다른 프로그램이 저장 파일을 잡고 있습니다"},
    {"the disk is full", "디스크가 가득 찼습니다"},
    {"no save folder is known", "저장 폴더를 알 수 없습니다"},
    {"no save folder is known (HOME is not set)", "저장 폴더를 알 수 없습니다 (HOME이 없습니다)"},
    {"the save file was removed or replaced while the game ran",
     "게임 중에 저장 파일이 지워지거나 바뀌었습니다"},
    {"the save cannot be read or moved aside", "저장 파일을 읽을 수도, 옮겨 둘 수도 없습니다"},
    {"the saved progress cannot be read", "저장된 진행 상황을 읽을 수 없습니다"},
    {"this browser keeps nothing for the page", "이 브라우저는 페이지의 저장을 남기지 않습니다"},
};

}  // namespace

std::string savingOffNotice(std::string_view reason, bool korean) {
    if (!korean) return std::string(kOpening.english) + std::string(reason);
    std::string out(kOpening.korean);
    if (reason.substr(0, kUnread.english.size()) == kUnread.english) {
        out += kUnread.korean;
        reason.remove_prefix(kUnread.english.size());
    }
    for (const Words& w : kReasons)
        if (w.english == reason) return out + std::string(w.korean);
    return out + std::string(reason);
}

}  // namespace app
