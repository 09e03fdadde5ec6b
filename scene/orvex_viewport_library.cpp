// The host-side guide library, sent once per host session.
#include "scene/orvex_viewport.h"

namespace orvex_viewport {

// Load order: the globals (a second run resets them), the redraw callback left over from an
// earlier run taken off, then the function definitions; nothing runs at load.
const std::string_view MS_GRID_CODE = R"MXS(
global OrvexGridMode = "Off"
global OrvexAutoSafeFrame = false
global OrvexHUD = false
global OrvexHUDText = ""
try (unregisterRedrawViewsCallback oxViewportCallback) catch ()

fn oxViewportCallback =
(
    local isCam = (getActiveCamera() != undefined)
    if OrvexAutoSafeFrame == true do displaySafeFrames = isCam
    if OrvexGridMode != "Off" and isCam do
    (
        local winX = (gw.getWinSizeX()) as float
        local winY = (gw.getWinSizeY()) as float
        local winAspect = winX / winY
        local renAspect = (renderWidth as float) / (renderHeight as float)
        local ox = 0.0
        local oy = 0.0
        local fx = winX
        local fy = winY
        if winAspect > renAspect then
        (
            fy = winY
            fx = (winY / renderHeight) * renderWidth
            ox = (winX - fx) / 2.0 + 1
        )
        else
        (
            fx = winX
            fy = (winX / renderWidth) * renderHeight
            oy = (winY - fy) / 2.0 + 1
        )
        gw.setColor #line (color 200 200 200)
        local m = OrvexGridMode
        if m == "Rule of Thirds" or m == "Thirds" then
        (
            local tx = fx / 3.0
            local ty = fy / 3.0
            gw.wPolyline #([ox + tx, oy, 0], [ox + tx, oy + fy, 0]) false
            gw.wPolyline #([ox + 2 * tx, oy, 0], [ox + 2 * tx, oy + fy, 0]) false
            gw.wPolyline #([ox, oy + ty, 0], [ox + fx, oy + ty, 0]) false
            gw.wPolyline #([ox, oy + 2 * ty, 0], [ox + fx, oy + 2 * ty, 0]) false
        )
        else if m == "Golden Ratio" or m == "Golden" then
        (
            local gx = fx / 1.618
            local gy = fy / 1.618
            gw.wPolyline #([ox + gx, oy, 0], [ox + gx, oy + fy, 0]) false
            gw.wPolyline #([ox + fx - gx, oy, 0], [ox + fx - gx, oy + fy, 0]) false
            gw.wPolyline #([ox, oy + gy, 0], [ox + fx, oy + gy, 0]) false
            gw.wPolyline #([ox, oy + fy - gy, 0], [ox + fx, oy + fy - gy, 0]) false
        )
        else if m == "Crosshair" or m == "Cross" then
        (
            gw.wPolyline #([ox + fx / 2.0, oy, 0], [ox + fx / 2.0, oy + fy, 0]) false
            gw.wPolyline #([ox, oy + fy / 2.0, 0], [ox + fx, oy + fy / 2.0, 0]) false
        )
        else if m == "Diagonals" or m == "Diag" do
        (
            gw.wPolyline #([ox, oy, 0], [ox + fx, oy + fy, 0]) false
            gw.wPolyline #([ox + fx, oy, 0], [ox, oy + fy, 0]) false
        )
        gw.enlargeUpdateRect #whole
    )
    if OrvexHUD == true and OrvexHUDText != "" do
    (
        gw.setTransform (matrix3 1)
        gw.hText [20, 30, 0] OrvexHUDText color:(color 255 200 0)
        gw.enlargeUpdateRect #whole
    )
)

fn oxSetViewportCallback mode hud hudText =
(
    unregisterRedrawViewsCallback oxViewportCallback
    OrvexGridMode = mode
    OrvexHUD = hud
    OrvexHUDText = hudText
    if mode != "Off" or hud == true do
    (
        registerRedrawViewsCallback oxViewportCallback
        oxViewportCallback()
    )
    completeRedraw()
)

fn oxCleanupViewportCallback =
(
    unregisterRedrawViewsCallback oxViewportCallback
    completeRedraw()
)

fn oxTwoPointProp cam =
(
    local c = (classOf cam) as string
    local p = undefined
    if c == "CoronaCam" then p = #autoVerticalTilt
    else if c == "Physical" then p = #auto_vertical_tilt_correction
    else if c == "VRayPhysicalCamera" do p = #lens_tilt_auto
    if p != undefined and not (hasProperty cam p) do p = undefined
    p
)

fn oxTwoPointState cam =
(
    local p = if isValidNode cam then oxTwoPointProp cam else undefined
    if p == undefined then "unsupported"
    else if (getProperty cam p) == true then "on"
    else "off"
)

fn oxDropRoll cam =
(
    local t = undefined
    try (t = cam.target) catch ()
    if isValidNode t then
    (
        try (if cam.controller.roll_angle != 0 do cam.controller.roll_angle = 0) catch ()
    )
    else
    (
        local tm = cam.transform
        local f = normalize (-tm.row3)
        if abs f.z < 0.999 and abs (normalize tm.row1).z > 0.0001 do
        (
            local r = normalize (cross f [0, 0, 1])
            cam.transform = matrix3 r (cross r f) (-f) tm.row4
        )
    )
)

fn oxTwoPoint cam =
(
    local p = if isValidNode cam then oxTwoPointProp cam else undefined
    if p == undefined then "unsupported"
    else if (getProperty cam p) == true then
    (
        setProperty cam p false
        if p == #auto_vertical_tilt_correction do cam.vertical_tilt_correction = 0.0
        if p == #lens_tilt_auto do cam.lens_tilt = 0.0
        "off"
    )
    else
    (
        oxDropRoll cam
        if p == #auto_vertical_tilt_correction do cam.vertical_tilt_correction = cam.vertical_tilt_correction
        if p == #lens_tilt_auto do cam.lens_tilt = cam.lens_tilt
        setProperty cam p true
        "on"
    )
)

fn oxAlignAxis cam axis =
(
    local t = undefined
    if isValidNode cam do try (t = cam.target) catch ()
    if isValidNode t do
    (
        if axis == "x" then cam.pos.x = t.pos.x
        else if axis == "y" do cam.pos.y = t.pos.y
    )
)
)MXS";

}  // namespace orvex_viewport
