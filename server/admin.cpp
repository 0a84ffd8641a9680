#include "server/admin.h"

#include <charconv>
#include <ostream>

#include "server/api_error.h"
#include "server/store_opener.h"

namespace server {

int runAdmin(const AdminCommand& command, std::ostream& out, std::ostream& err) {
    const auto& w = command.words;
    auto usage = [&] {
        err << "admin: not understood (see --help): " << w[0] << "\n";
        return 2;
    };
    if (w.size() != 2) return usage();
    try {
        auto store = openStore(command.dataDir, command.storeUri);
        if (w[0] == "find") {
            auto players = store->findPlayers(w[1]);
            for (const Player& p : players) {
                out << p.id << '\t' << p.name << '\t' << (p.blocked ? "blocked" : "active") << '\t'
                    << p.createdAt << "\n";
            }
            return players.empty() ? 1 : 0;
        }
        if (w[0] == "scores") {
            auto scores = store->scoresOf(w[1]);
            for (const ScoreEntry& s : scores) {
                out << s.seq << '\t' << s.leaderboard << '\t' << s.score << '\t' << s.at << '\t'
                    << s.reportId << "\n";
            }
            return scores.empty() ? 1 : 0;
        }
        if (w[0] == "remove-score") {
            std::int64_t seq = 0;
            auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), seq);
            if (ec != std::errc() || end != w[1].data() + w[1].size()) return usage();
            if (!store->removeScore(seq)) {
                err << "admin: no score " << seq << "\n";
                return 1;
            }
            out << "removed score " << seq << "\n";
            return 0;
        }
        if (w[0] == "block" || w[0] == "unblock") {
            if (!store->setBlocked(w[1], w[0] == "block")) {
                err << "admin: no player " << w[1] << "\n";
                return 1;
            }
            out << w[0] << "ed " << w[1] << "\n";
            return 0;
        }
        return usage();
    } catch (const StoreError& e) {
        err << "admin: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
