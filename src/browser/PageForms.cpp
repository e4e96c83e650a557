#include "browser/PageForms.h"

namespace pelko::PageForms {

QString sameTabScript()
{
    // The target is read after the submit event, so changing it there decides where the
    // form goes. Only the user's own sending (a trusted event) is moved: a page's script that
    // sends a form to a new window is a pop-up, and the pop-up rules judge it.
    return QStringLiteral(R"JS((function () {
  const keeps = (t) => !t || t === '_self' || t === '_top' || t === '_parent';
  document.addEventListener('submit', (event) => {
    if (!event.isTrusted) return;
    const form = event.target;
    if (!(form instanceof HTMLFormElement)) return;
    const button = event.submitter;
    if (button && button.hasAttribute('formtarget')) {
      if (!keeps(button.getAttribute('formtarget'))) button.setAttribute('formtarget', '_top');
      return;
    }
    const base = document.querySelector('base[target]');
    const target = form.hasAttribute('target') ? form.getAttribute('target') : base ? base.getAttribute('target') : '';
    if (!keeps(target)) form.setAttribute('target', '_top');
  }, true);
})();)JS");
}

} // namespace pelko::PageForms
