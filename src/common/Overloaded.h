#pragma once

namespace pelko {

// The visitor of std::visit made of one lambda per case; a case without a lambda does not
// compile, so a new alternative of a variant cannot be forgotten.
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace pelko
