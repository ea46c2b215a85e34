#pragma once

namespace pz::View::Help
{

/** Something that can say which help page belongs to it. */
class IHelpProvider
{
public:
    virtual ~IHelpProvider() = default;

    /** A help context id; 0 when there is none. */
    virtual int GetHelpContext() const = 0;
};

} // namespace pz::View::Help
