/*
 * Holds the camera contract's one non-pure member, the destructor that implementing classes link
 * against.
 */
#include <Hardel/Ifaces/camera.h>

Hardel::Ifaces::Camera::~Camera() = default;
