#include "identity/personal_space.hpp"

#include "identity/accounts.hpp"

namespace quandel::identity {

std::string claimPersonalSpace(Env& env, const std::string& userId) {
  // The primary key on personal_spaces.user_id decides a race: the loser's transaction rolls back
  // with a conflict (on PostgreSQL once the winner commits) and the next round reads the winner's.
  constexpr int kRounds = 3;
  for (int round = 1;; ++round) {
    try {
      return env.store->transaction([&](store::Tx& tx) {
        if (auto claimed =
                tx.one("SELECT tenant_id FROM personal_spaces WHERE user_id = ?", {userId})) {
          return claimed->text(0);
        }
        // A space made at sign-up is kept; otherwise a new one is created. The claim decides.
        auto id = ensurePersonalSpace(tx, env, userId);
        tx.exec("INSERT INTO personal_spaces (user_id, tenant_id) VALUES (?, ?)", {userId, id});
        return id;
      });
    } catch (const store::ConflictError&) {
      if (round == kRounds) throw;
    }
  }
}

}  // namespace quandel::identity
