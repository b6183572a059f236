/*
 * Provides the player contract's destructor, the only operation implementing classes need not
 * write.
 */
#include <Hardel/Ifaces/portablemediaplayer.h>

Hardel::Ifaces::PortableMediaPlayer::~PortableMediaPlayer() = default;
