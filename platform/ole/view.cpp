// COleControl's view object (IViewObject2): the control drawn into a container's context or
// metafile, its colour set and its extent, and the sink that hears when its view changes.
#include "platform/ole/olectl.h"

HRESULT COleControl::DrawView(DWORD dwDrawAspect, LONG lindex, HDC hdcDraw, LPCRECTL lprcBounds) {
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (lindex != -1) return DV_E_LINDEX;
    if (!hdcDraw || !lprcBounds) return E_INVALIDARG;
    const RECT bounds{lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
    try {
        if (GetDeviceCaps(hdcDraw, TECHNOLOGY) == DT_METAFILE) {
            OnDrawMetafile(hdcDraw, bounds);
        } else {
            OnDraw(hdcDraw, bounds, bounds);
        }
    } catch (const platform::base::Error&) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT COleControl::GetViewColorSet(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd,
                                     HDC hicTargetDev, LOGPALETTE** ppColorSet) {
    if (!ppColorSet) return E_POINTER;
    *ppColorSet = nullptr;
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (lindex != -1) return DV_E_LINDEX;
    return OnGetColorSet(ptd, hicTargetDev, ppColorSet) && *ppColorSet ? S_OK : S_FALSE;
}

HRESULT COleControl::SetViewAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) {
    m_pViewAdvise = platform::com::ComPtr<IAdviseSink>(pAdvSink);
    m_dwViewAspects = pAdvSink ? aspects : 0;
    m_dwViewAdvf = pAdvSink ? advf : 0;
    if (pAdvSink && (advf & ADVF_PRIMEFIRST)) SendViewChange();
    return S_OK;
}

HRESULT COleControl::GetViewAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) {
    if (pAspects) *pAspects = m_dwViewAspects;
    if (pAdvf) *pAdvf = m_dwViewAdvf;
    if (ppAdvSink) *ppAdvSink = platform::com::ComPtr<IAdviseSink>(m_pViewAdvise).detach();
    return S_OK;
}

void COleControl::SendViewChange() {
    if (!m_pViewAdvise || !(m_dwViewAspects & DVASPECT_CONTENT)) return;
    // The sink is held for the call: it may set another one, or none, while it is told.
    platform::com::ComPtr<IAdviseSink> sink = m_pViewAdvise;
    if (m_dwViewAdvf & ADVF_ONLYONCE) {
        m_pViewAdvise.reset();
        m_dwViewAspects = m_dwViewAdvf = 0;
    }
    sink->OnViewChange(DVASPECT_CONTENT, -1);
}
