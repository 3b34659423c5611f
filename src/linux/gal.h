// The Vivante 2D GPU library's interface, as the GPU canvases and the
// screen start-up call it: status codes, HAL commands, surface formats,
// rotations, blend factor modes and the calls themselves. On the board the
// vendor's libGAL answers these calls; on other machines our stand-in
// (linux/galsim) does.
#pragma once

#include <stddef.h>
#include <stdint.h>

using galstatus = int32_t;

constexpr galstatus GAL_OK = 0;
constexpr galstatus GAL_INVALID_ARGUMENT = -1;
constexpr galstatus GAL_INVALID_OBJECT = -2;
constexpr galstatus GAL_OUT_OF_MEMORY = -3;
constexpr galstatus GAL_NOT_SUPPORTED = -13;

// HAL commands of gcoHAL_Call and gcoHAL_ScheduleEvent.
constexpr uint32_t GAL_CMD_ALLOCATE_LINEAR = 7;
constexpr uint32_t GAL_CMD_FREE = 8;
constexpr uint32_t GAL_CMD_LOCK = 13;
constexpr uint32_t GAL_CMD_UNLOCK = 14;

constexpr uint32_t GAL_HARDWARE_2D = 2;
constexpr uint32_t GAL_SURFACE_BITMAP = 6;
constexpr uint32_t GAL_POOL_DEFAULT = 1;
constexpr uint32_t GAL_FORMAT_A8R8G8B8 = 212;
constexpr uint32_t GAL_TILING_LINEAR = 0;
constexpr uint8_t GAL_ROP_COPY = 0xCC;
constexpr uint8_t GAL_ROP_BACKGROUND = 0xFF;

// How a source surface is read: turned counter-clockwise by 90, 180 or 270
// degrees, or mirrored. Value 3 therefore shows the surface turned a quarter
// clockwise.
constexpr uint32_t GAL_ROT_0 = 0;
constexpr uint32_t GAL_ROT_90 = 1;
constexpr uint32_t GAL_ROT_180 = 2;
constexpr uint32_t GAL_ROT_270 = 3;
constexpr uint32_t GAL_FLIP_X = 4;
constexpr uint32_t GAL_FLIP_Y = 5;

// Blend factor modes: each channel becomes source x source factor +
// destination x destination factor, the factor taken from the other surface.
constexpr uint32_t GAL_FACTOR_ZERO = 0;
constexpr uint32_t GAL_FACTOR_ONE = 1;
constexpr uint32_t GAL_FACTOR_STRAIGHT = 2;
constexpr uint32_t GAL_FACTOR_INVERSED = 3;
constexpr uint32_t GAL_FACTOR_COLOR = 4;

struct galos;
struct galhal;
struct gal2d;

// Rectangles as the engine takes them: right and bottom lie just outside.
struct galrect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// The record of a HAL command: the caller fills uCommand and the command's
// inputs; the HAL fills iStatus and the command's outputs.
struct galhalcall {
  uint32_t uCommand;
  galstatus iStatus;
  struct {
    uint64_t uBytes;
    uint32_t uAlignment;
    uint32_t uType;
    uint32_t uPool;
    uint64_t uNode;  // out
  } alloc;
  struct {
    uint64_t uNode;
    uint32_t bCacheable;
    uint32_t uGpuAddr;  // out
    void* pCpu;         // out
  } lock;
  struct {
    uint64_t uNode;
    uint32_t uType;
    uint32_t bAsynchronous;  // in: may be deferred; out: must be scheduled
  } unlock;
  struct {
    uint64_t uNode;
  } free;
};

galstatus gcoOS_Construct(void* pContext, galos** ppOs);
galstatus gcoOS_Destroy(galos* pOs);
galstatus gcoHAL_Construct(void* pContext, galos* pOs, galhal** ppHal);
galstatus gcoHAL_Destroy(galhal* pHal);
galstatus gcoHAL_SetHardwareType(galhal* pHal, uint32_t uType);
galstatus gcoHAL_Get2DEngine(galhal* pHal, gal2d** pp2D);
galstatus gcoHAL_Call(galhal* pHal, galhalcall* pCall);
galstatus gcoHAL_ScheduleEvent(galhal* pHal, galhalcall* pCall);
galstatus gcoHAL_Commit(galhal* pHal, int32_t bStall);

galstatus gco2D_Destroy(gal2d* p2D);
galstatus gco2D_SetKernelSize(gal2d* p2D, uint8_t nHorTaps, uint8_t nVerTaps);
galstatus gco2D_SetFilterType(gal2d* p2D, uint32_t uType);
galstatus gco2D_SetGenericTarget(gal2d* p2D, const uint32_t* puAddr, uint32_t uAddrNum,
                                 const uint32_t* puStride, uint32_t uStrideNum, uint32_t uTiling,
                                 uint32_t uFormat, uint32_t uRotation, uint32_t uWidth,
                                 uint32_t uHeight);
galstatus gco2D_SetGenericSource(gal2d* p2D, const uint32_t* puAddr, uint32_t uAddrNum,
                                 const uint32_t* puStride, uint32_t uStrideNum, uint32_t uTiling,
                                 uint32_t uFormat, uint32_t uRotation, uint32_t uWidth,
                                 uint32_t uHeight);
galstatus gco2D_SetSource(gal2d* p2D, const galrect* pRect);
galstatus gco2D_SetClipping(gal2d* p2D, const galrect* pRect);
galstatus gco2D_Clear(gal2d* p2D, uint32_t uRectCount, const galrect* pRects, uint32_t uColor,
                      uint8_t nFgRop, uint8_t nBgRop, uint32_t uFormat);
galstatus gco2D_Blit(gal2d* p2D, uint32_t uRectCount, const galrect* pRects, uint8_t nFgRop,
                     uint8_t nBgRop, uint32_t uFormat);
galstatus gco2D_FilterBlitEx2(gal2d* p2D, const uint32_t* puSrcAddr, uint32_t uSrcAddrNum,
                              const uint32_t* puSrcStride, uint32_t uSrcStrideNum,
                              uint32_t uSrcTiling, uint32_t uSrcFormat, uint32_t uSrcRotation,
                              uint32_t uSrcWidth, uint32_t uSrcHeight, const galrect* pSrcRect,
                              const uint32_t* puDstAddr, uint32_t uDstAddrNum,
                              const uint32_t* puDstStride, uint32_t uDstStrideNum,
                              uint32_t uDstTiling, uint32_t uDstFormat, uint32_t uDstRotation,
                              uint32_t uDstWidth, uint32_t uDstHeight, const galrect* pDstRect,
                              const galrect* pSubRect);
galstatus gco2D_EnableAlphaBlend(gal2d* p2D, uint8_t nSrcGlobalAlpha, uint8_t nDstGlobalAlpha,
                                 uint32_t uSrcAlphaMode, uint32_t uDstAlphaMode,
                                 uint32_t uSrcGlobalAlphaMode, uint32_t uDstGlobalAlphaMode,
                                 uint32_t uSrcFactorMode, uint32_t uDstFactorMode,
                                 uint32_t uSrcColorMode, uint32_t uDstColorMode);
galstatus gco2D_DisableAlphaBlend(gal2d* p2D);
