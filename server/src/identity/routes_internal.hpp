// The endpoint groups of the identity module; routes.cpp wires them up.
#pragma once

#include "identity/registrar.hpp"

namespace quandel::identity {

void addLoginRoutes(Registrar& r);      // sign-in steps, refresh, sign-out, me, setup
void addTwoFactorRoutes(Registrar& r);  // second factor and the company switch
void addSignupRoutes(Registrar& r);     // registration
void addInviteRoutes(Registrar& r);     // invitations
void addSpaceRoutes(Registrar& r);      // spaces and switching
void addProfileRoutes(Registrar& r);    // profile, avatar, appearance
void addMemberRoutes(Registrar& r);     // members, start codes, own settings, team avatars

}  // namespace quandel::identity
