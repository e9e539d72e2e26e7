#pragma once
// Strength of a password between 0 and 1, as the encrypt page's bar shows it:
// the entropy of the bytes, weighted by the length and by how irregular the
// steps between neighbouring bytes are, both as bytes and as positions on a
// German keyboard (so "qwertz" counts as regular).

#include <string_view>

namespace dorvane {

// Shannon entropy in bits per byte; 0 for an empty string.
double ShannonEntropy(std::string_view bytes);

// password: Windows-1252 bytes.
double PasswordStrength(std::string_view password);

// The bar's value: round(strength x 100), ties to even.
int PasswordStrengthPercent(std::string_view password);

} // namespace dorvane
