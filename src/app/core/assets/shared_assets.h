#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace trovaleza {

class AssetBundle;

// A shared asset bundle that is never empty. It has no default value, so a context or a service
// that keeps one cannot be made without its bundle; one made from an empty pointer throws
// std::invalid_argument where it is made, not where the assets are first read. A move copies, so
// that a moved-from value still holds its bundle.
class SharedAssets {
public:
    template <typename T, typename = std::enable_if_t<std::is_convertible_v<
                              std::shared_ptr<T>, std::shared_ptr<const AssetBundle>>>>
    SharedAssets(std::shared_ptr<T> bundle) // NOLINT(google-explicit-constructor)
        : m_bundle(std::move(bundle)) {
        if (!m_bundle)
            throw std::invalid_argument("SharedAssets: no asset bundle given");
    }
    SharedAssets(std::nullptr_t) = delete;
    SharedAssets(const SharedAssets&) = default;
    SharedAssets& operator=(const SharedAssets&) = default;
    ~SharedAssets() = default;

    const AssetBundle& operator*() const { return *m_bundle; }
    const AssetBundle* operator->() const { return m_bundle.get(); }
    const std::shared_ptr<const AssetBundle>& shared() const { return m_bundle; }
    operator const std::shared_ptr<const AssetBundle>&() const { // NOLINT
        return m_bundle;
    }

private:
    std::shared_ptr<const AssetBundle> m_bundle;
};

} // namespace trovaleza
