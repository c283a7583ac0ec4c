#pragma once

#include <QString>

#include <optional>

namespace trovaleza {

// The page-lock password's stored form. Lives in core so that both the booklet record
// (CordelModel::verificarSenha) and the editor's logic can use it.
class PasswordHashHelper {
public:
    // Built into every stored hash: changing it would lock every booklet's pages for good.
    static constexpr const char* kSalt = "quixaba_selo_r2_wmntk_";

    // 64 lower-case hexadecimal digits: SHA-256 of the UTF-8 bytes of salt + password.
    static QString hashPassword(const QString& password);
    // True with no stored hash (or an empty one); otherwise whether the typed password's hash is
    // exactly the stored text, compared in constant time. Never logs the password.
    static bool verifyPassword(const QString& typed, const std::optional<QString>& storedHash);
};

} // namespace trovaleza
