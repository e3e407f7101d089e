// Hides boxes whose whole text is an advertisement label, left standing after the advertisement inside
// them was blocked. Runs once per page load, at document end, in the main frame; defines nothing global.
(function () {
  'use strict';
  const labels = ['advertisement','advertisements','ad','ads','sponsored','sponsored content','advertising','paid content'];
  const swept = 'div, aside, section, span, p, figure, li';
  const mostExamined = 8000;
  const mostChildren = 12;
  const mostLevels = 3;
  const sweepDelay = 300;

  // The label that is the element's whole rendered text, or null.
  function label(element) {
    const text = (element.innerText || '').trim().toLowerCase();
    return labels.indexOf(text) >= 0 ? text : null;
  }

  function sweep() {
    const elements = document.querySelectorAll(swept);
    const count = Math.min(elements.length, mostExamined);
    for (let i = 0; i < count; i++) {
      const element = elements[i];
      if (element.dataset.orvikAdChecked !== undefined) continue;
      if (element.children.length > mostChildren) continue;
      const found = label(element);
      if (found === null) continue;
      // Climb to the box that holds nothing but this label, short of the page's main content.
      let target = element;
      for (let level = 0; level < mostLevels; level++) {
        const parent = target.parentElement;
        if (!parent || parent === document.body || parent.tagName === 'MAIN' || parent.tagName === 'ARTICLE') break;
        if (label(parent) !== found) break;
        target = parent;
      }
      target.style.setProperty('display', 'none', 'important');
      target.dataset.orvikAdChecked = '1';
    }
  }

  sweep();

  // Pages fill in late; a burst of changes leads to one sweep of the whole page, and at most one is pending.
  let scheduled = false;
  new MutationObserver(function () {
    if (scheduled) return;
    scheduled = true;
    setTimeout(function () {
      scheduled = false;
      sweep();
    }, sweepDelay);
  }).observe(document.documentElement, { childList: true, subtree: true });
})();
